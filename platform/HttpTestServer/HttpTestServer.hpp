#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Http/HttpHeaders.hpp"

namespace Platform {

// One request as the test server received it.
struct RecordedRequest {
  std::string method;
  std::string path;    // decoded, without the query
  std::string target;  // as sent on the request line, query included, still encoded
  std::multimap<std::string, std::string> query;  // decoded names and values
  // For a prefix route: the path after the prefix, split at "/" and each segment decoded on its
  // own, so an encoded "/" ("%2F") stays inside its segment. Empty for exact routes.
  std::vector<std::string> segments;
  HttpHeaders headers;
  std::string body;

  std::optional<std::string> header(std::string_view name) const { return headers.value(name); }
  // The first value of a query item.
  std::optional<std::string> queryItem(const std::string& name) const {
    const auto found = query.find(name);
    if (found == query.end()) return std::nullopt;
    return found->second;
  }
};

// What a route answers, faults included.
struct TestResponse {
  int status = 200;
  std::string contentType = "text/plain";
  HttpHeaders headers;
  std::string body;

  // Waits this long before answering (ends early when the server stops).
  std::chrono::milliseconds delay{0};
  // Announces the whole body but sends only this many bytes, then nothing until the server stops.
  std::optional<std::size_t> stallAfter;
  // Announces the whole body, sends this many bytes and closes the connection.
  std::optional<std::size_t> closeAfter;

  static TestResponse text(std::string body, int status = 200);
  static TestResponse json(std::string body, int status = 200);
  static TestResponse bytes(std::string body, std::string contentType);
  // `body` in gzip form, sent with "Content-Encoding: gzip": `body` holds (and the length
  // announces) the compressed bytes, a client that decodes gets the original ones.
  static TestResponse gzipped(const std::string& body, std::string contentType);
  // "application/json" whose body does not parse.
  static TestResponse malformedJson();
  // Well-formed JSON labelled as a web page.
  static TestResponse wrongContentType(std::string jsonBody);
  static TestResponse redirect(std::string location, int status = 302);
  static TestResponse withStatus(int status, std::string body = {});

  TestResponse& header(std::string name, std::string value);
  TestResponse& delayed(std::chrono::milliseconds by);
  TestResponse& stallingAfter(std::size_t bytes);
  TestResponse& closingAfter(std::size_t bytes);
};

// An HTTP server for tests on 127.0.0.1 with a port the system picks, optionally over TLS with a
// certificate made for this server alone (for 127.0.0.1 and "localhost"); a client trusts it by
// being given certificatePEM(). Each test sets its routes; requests without one get 404. Every
// request is recorded. Routes may be changed while the server runs; handlers run on the server's
// own threads. Stopping (or destroying) the server ends delayed and stalled replies. Destroy the
// clients first: a client's idle keep-alive connection holds the server's stop for a moment.
class HttpTestServer {
 public:
  enum class Transport { http, https };
  using Handler = std::function<TestResponse(const RecordedRequest&)>;

  // `port` 0 lets the system pick one; a tool serving on a given port names it.
  explicit HttpTestServer(Transport transport = Transport::http, int port = 0);
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  int port() const;
  // "http://127.0.0.1:<port>" (or https) followed by `path`.
  std::string url(std::string_view path = "/") const;
  // The server's certificate in PEM form; empty for plain http.
  const std::string& certificatePEM() const;

  // Method is matched exactly ("GET", "POST" …; HEAD falls back to the GET route); path is the
  // decoded path without its query.
  void route(std::string method, std::string path, Handler handler);
  void route(std::string method, std::string path, TestResponse response);
  // Every request, whatever its method, whose encoded path is `prefix` or begins with `prefix`
  // followed by "/"; the handler reads the rest of the path from RecordedRequest::segments. An
  // exact route wins over a prefix route, a longer prefix over a shorter one.
  void routePrefix(std::string prefix, Handler handler);

  std::vector<RecordedRequest> requests() const;
  std::size_t requestCount(std::string_view path) const;
  std::optional<RecordedRequest> lastRequest() const;
  void clearRequests();

  void stop();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace Platform
