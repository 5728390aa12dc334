#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform {

// Building and reading request URLs. Callers never paste outside text into a URL by hand: path
// segments and query values go through the encoders here, so a "/" or "&" in a value stays data.
struct HttpURL {
  using QueryItem = std::pair<std::string, std::string>;

  // Percent-encodes everything but the unreserved characters (letters, digits, "-._~"), so the
  // result is one path segment or one query name or value whatever the input holds.
  static std::string encodeComponent(std::string_view text);
  // Reverses encodeComponent (and "+" in queries is left as it is).
  static std::string decodeComponent(std::string_view text);

  // `base` followed by each segment, encoded, separated by "/".
  static std::string appendingPath(std::string_view base, const std::vector<std::string>& segments);
  // `url` with the items appended to its query, names and values encoded; a fragment stays last.
  static std::string withQuery(std::string_view url, const std::vector<QueryItem>& items);

  // The lower-case scheme and the host of an absolute URL; nothing when the text is not one.
  static std::optional<std::string> scheme(std::string_view url);
  static std::optional<std::string> host(std::string_view url);
  // True for an absolute http or https URL with a host: the only kind the client fetches.
  static bool isFetchable(std::string_view url);

  // The URL as it may appear in a log line or an error: user information, fragment and the values
  // of query items whose names suggest a secret (key, token, secret, password, code, signature,
  // auth, session …) are replaced by "<redacted>".
  static std::string redacted(std::string_view url);
};

}  // namespace Platform
