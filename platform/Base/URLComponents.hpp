#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// A URL split into its parts by the generic syntax (scheme ":" ["//" authority] path ["?" query]
// ["#" fragment]), never resolved against a base. Text that is not a URL does not parse: a
// character outside the URL alphabet (a space, a control or non-ASCII byte), a broken percent
// escape, a port that is not a number, a scheme that does not start with a letter.
//
// Scheme, host and path are read as written, letter case included; host, path and query items
// come back percent-decoded ("%20" reads as a space). A decoded part that is not UTF-8 is none.
class URLComponents {
 public:
  struct QueryItem {
    std::string name;
    std::optional<std::string> value;  // none for an item written without "="
    bool operator==(const QueryItem&) const = default;
  };

  static std::optional<URLComponents> parse(std::string_view text);

  const std::optional<std::string>& scheme() const { return scheme_; }
  // None without an authority ("kobrant:today"); empty for an empty one ("kobrant:///x").
  std::optional<std::string> host() const;
  // The host is this machine's own: 127.0.0.1, "localhost" or ::1 (written "[::1]").
  bool hasLoopbackHost() const;
  std::optional<int> port() const { return port_; }
  // Decoded, with one trailing "/" dropped unless the path is just "/".
  std::optional<std::string> path() const;
  // The query as written, without its "?"; none without one.
  const std::optional<std::string>& query() const { return query_; }
  // The query's items in order, split at "&" and each at its first "="; none without a query or
  // when an item does not decode.
  std::optional<std::vector<QueryItem>> queryItems() const;
  const std::optional<std::string>& fragment() const { return fragment_; }

  bool operator==(const URLComponents&) const = default;

 private:
  std::optional<std::string> scheme_;
  std::optional<std::string> userInfo_;
  std::optional<std::string> host_;  // as written, brackets of an address literal removed
  std::optional<int> port_;
  std::string path_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

// Percent-decodes text; none when an escape is broken or the bytes it yields are not UTF-8.
std::optional<std::string> percentDecoded(std::string_view text);

}  // namespace Platform
