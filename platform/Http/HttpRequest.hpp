#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Base/JsonFwd.hpp"
#include "platform/Http/HttpHeaders.hpp"

namespace Platform {

// How far a long transfer has come. The expected totals are known when the server or the request
// gives a length.
struct HttpProgress {
  std::int64_t bytesReceived = 0;
  std::optional<std::int64_t> expectedBytesReceived;
  std::int64_t bytesSent = 0;
  std::optional<std::int64_t> expectedBytesSent;

  bool operator==(const HttpProgress&) const = default;
};

// One request. Build it with the helpers, never by pasting outside text into `url` (see HttpURL).
struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;
  std::string body;  // sent as it is; the content type is a header

  // Sent as "Authorization: Bearer <token>". Like every header, it never reaches a log line.
  std::optional<std::string> bearerToken;

  // No byte in either direction for this long ends the exchange (the connection phase included).
  std::chrono::milliseconds idleTimeout = std::chrono::seconds(60);
  // Establishing the connection, the TLS handshake included, may take this long.
  std::chrono::milliseconds connectTimeout = std::chrono::seconds(30);
  // The whole exchange, redirects included, must end within this; none by default.
  std::optional<std::chrono::milliseconds> totalTimeout;
  // Redirects followed for GET and HEAD; other methods get the redirect reply itself.
  int maxRedirects = 5;
  // At most this many bytes of a reply's body, counted as decoded (a compressed reply is never
  // expanded past it): a longer announced length is refused before the body, a longer body is cut
  // off once that many bytes arrived; both end with HttpError{tooLarge}. None by default.
  std::optional<std::int64_t> maxBodyBytes;

  // Called on the awaiting task's executor while bytes move, at most every few tens of milliseconds.
  std::function<void(const HttpProgress&)> onProgress;

  static HttpRequest get(std::string url);
  // A request whose body is `json`, with "Content-Type: application/json".
  static HttpRequest json(std::string method, std::string url, const Json& json);
  // A POST of an HTML form ("application/x-www-form-urlencoded"): each name and value encoded
  // whole, in the given order, so an "&" or "=" inside a value stays data.
  static HttpRequest form(std::string url, const std::vector<std::pair<std::string, std::string>>& fields);
  // An upload of bytes with their content type; metadata travels as further headers.
  static HttpRequest upload(std::string method, std::string url, std::string bytes, std::string contentType,
                            HttpHeaders metadata = {});

  HttpRequest& header(std::string name, std::string value);
  HttpRequest& bearer(std::string token);
};

}  // namespace Platform
