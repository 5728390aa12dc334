/*
 * Splits URL text into raw parts and decodes them on request. parse cuts the text from the outside
 * in: scheme, fragment, query, authority, and what is left is the path. Each part is checked
 * against its own character set but stored still escaped, so an escaped delimiter such as "%2F"
 * cannot be taken for a real one. The accessors host, path and queryItems run percentDecoded on
 * each call, so a URL that parsed can still give none there when its bytes are not UTF-8.
 */
#include "platform/Base/URLComponents.hpp"

#include <unicode/utf8.h>

#include <charconv>
#include <cstdint>

namespace Platform {
namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Only for characters that passed isHex; anything else falls through to the last line and gives a
// meaningless number.
int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

bool isUnreserved(char c) { return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
bool isSubDelim(char c) {
  switch (c) {
    case '!': case '$': case '&': case '\'': case '(': case ')':
    case '*': case '+': case ',': case ';': case '=':
      return true;
    default:
      return false;
  }
}

// Every character is one of `allowed`'s or a well-formed percent escape.
template <class Allowed>
bool wellFormed(std::string_view text, Allowed allowed) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // Both digits must lie inside the text: "%4" fails the bound, "%41" passes with i + 2 == 2
      // and size 3.
      if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
      i += 2;
    } else if (!allowed(c)) {
      return false;
    }
  }
  return true;
}

// These sets leave out the delimiters that end their part, and "%", which wellFormed handles
// itself. Adding a character here widens what parse accepts.
bool isPathChar(char c) { return isUnreserved(c) || isSubDelim(c) || c == ':' || c == '@' || c == '/'; }
bool isQueryChar(char c) { return isPathChar(c) || c == '?'; }
bool isUserInfoChar(char c) { return isUnreserved(c) || isSubDelim(c) || c == ':'; }
bool isRegNameChar(char c) { return isUnreserved(c) || isSubDelim(c); }
bool isAddressLiteralChar(char c) { return isUnreserved(c) || isSubDelim(c) || c == ':'; }

bool validScheme(std::string_view scheme) {
  if (scheme.empty() || !isAlpha(scheme.front())) return false;
  for (const char c : scheme) {
    if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> percentDecoded(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      bytes.push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return std::nullopt;
    bytes.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
    i += 2;
  }
  // UTF-8 is checked only after all escapes are decoded, because one character may span several:
  // "%C3%A9" is valid, "%C3" alone is not. U8_NEXT advances i and sets c negative on an ill-formed
  // sequence.
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(data, i, length, c);
    if (c < 0) return std::nullopt;
  }
  return bytes;
}

std::optional<URLComponents> URLComponents::parse(std::string_view text) {
  URLComponents url;
  std::string_view rest = text;

  // A scheme is what stands before the first ":" when no "/", "?" or "#" comes earlier.
  const auto colon = rest.find(':');
  const auto delimiter = rest.find_first_of("/?#");
  // In "//host:80/x" the "/" at 0 precedes the ":" at 6, so that colon belongs to the port and no
  // scheme is read.
  if (colon != std::string_view::npos && (delimiter == std::string_view::npos || colon < delimiter)) {
    const auto scheme = rest.substr(0, colon);
    if (!validScheme(scheme)) return std::nullopt;  // a relative reference's first segment has no ":"
    url.scheme_ = std::string(scheme);
    rest.remove_prefix(colon + 1);
  }

  // The fragment goes before the query because it may itself contain "?": "a#b?c" has the fragment
  // "b?c" and no query. A second "#" fails the check, as isQueryChar does not allow it.
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
    const auto fragment = rest.substr(hash + 1);
    if (!wellFormed(fragment, isQueryChar)) return std::nullopt;
    url.fragment_ = std::string(fragment);
    rest = rest.substr(0, hash);
  }
  if (const auto question = rest.find('?'); question != std::string_view::npos) {
    const auto query = rest.substr(question + 1);
    if (!wellFormed(query, isQueryChar)) return std::nullopt;
    url.query_ = std::string(query);
    rest = rest.substr(0, question);
  }

  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    // Without a "/" the authority takes all that is left and the path is empty; otherwise the path
    // keeps its leading "/".
    const auto end = rest.find('/');
    std::string_view authority = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);

    // Splitting at the last "@" leaves any earlier one in the user info, where it is refused:
    // "a@b@c" does not parse.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
      const auto userInfo = authority.substr(0, at);
      if (!wellFormed(userInfo, isUserInfoChar)) return std::nullopt;
      url.userInfo_ = std::string(userInfo);
      authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    std::string_view port;
    // An address literal holds colons of its own, so the port is looked for only after the "]".
    // "[::1]:80" gives host "::1" and port 80.
    if (authority.starts_with('[')) {
      const auto close = authority.find(']');
      if (close == std::string_view::npos) return std::nullopt;
      host = authority.substr(1, close - 1);
      if (host.empty() || !wellFormed(host, isAddressLiteralChar)) return std::nullopt;
      const auto after = authority.substr(close + 1);
      if (!after.empty()) {
        if (after.front() != ':') return std::nullopt;
        port = after.substr(1);
      }
    } else {
      // An earlier colon stays in the host and fails isRegNameChar, so "a:b:80" is refused.
      if (const auto portColon = authority.rfind(':'); portColon != std::string_view::npos) {
        host = authority.substr(0, portColon);
        port = authority.substr(portColon + 1);
      }
      if (!wellFormed(host, isRegNameChar)) return std::nullopt;
    }
    // An empty port, as in "host:", is accepted and leaves port_ unset.
    if (!port.empty()) {
      int value = 0;
      const auto [last, error] = std::from_chars(port.data(), port.data() + port.size(), value);
      // from_chars would take a leading "-", hence the digit test. Comparing last with the end
      // refuses "80x", and a number too large for int comes back as an error.
      if (!isDigit(port.front()) || error != std::errc{} || last != port.data() + port.size() || value > 65535) {
        return std::nullopt;
      }
      url.port_ = value;
    }
    url.host_ = std::string(host);
  }

  if (!wellFormed(rest, isPathChar)) return std::nullopt;
  url.path_ = std::string(rest);
  return url;
}

std::optional<std::string> URLComponents::host() const {
  if (!host_) return std::nullopt;
  return percentDecoded(*host_);
}

bool URLComponents::hasLoopbackHost() const {
  const auto decoded = host();
  // An optional without a value equals none of these strings, so a missing or undecodable host
  // gives false.
  return decoded == "127.0.0.1" || decoded == "localhost" || decoded == "::1";
}

std::optional<std::string> URLComponents::path() const {
  auto decoded = percentDecoded(path_);
  if (decoded && decoded->size() > 1 && decoded->back() == '/') decoded->pop_back();
  return decoded;
}

std::optional<std::vector<URLComponents::QueryItem>> URLComponents::queryItems() const {
  if (!query_) return std::nullopt;
  std::vector<QueryItem> items;
  // "x?" has a query without items, which differs from having no query at all.
  if (query_->empty()) return items;
  std::string_view rest = *query_;
  while (true) {
    const auto amp = rest.find('&');
    const auto item = rest.substr(0, amp);
    // Items are split before decoding, so "a=1%262" is one item with the value "1&2". "a=b=c"
    // gives "a" and "b=c", and "a&&b" yields an item with an empty name in the middle. A "+" stays
    // a plus.
    const auto equals = item.find('=');
    auto name = percentDecoded(item.substr(0, equals));
    if (!name) return std::nullopt;
    std::optional<std::string> value;
    if (equals != std::string_view::npos) {
      value = percentDecoded(item.substr(equals + 1));
      if (!value) return std::nullopt;
    }
    items.push_back({std::move(*name), std::move(value)});
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return items;
}

}  // namespace Platform
