/*
 * Builds request URLs from outside text and reads their parts back, working on plain strings and
 * keeping no state between calls. Building is done by hand: appendingPath and withQuery pass what
 * they add through encodeComponent. Reading the scheme and host is left to libcurl's URL parser,
 * on a handle that lives for one call. redacted cuts the text itself, so it also gives a result
 * for text that libcurl would refuse.
 */
#include "platform/Http/HttpURL.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <memory>

namespace Platform {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlStringDeleter {
  void operator()(char* text) const { curl_free(text); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;
using CurlString = std::unique_ptr<char, CurlStringDeleter>;

// Null means that libcurl refused the text or could not make a handle. With flags of 0 it guesses
// no scheme, so "example.com/a" fails here. The copy is needed because a string_view need not end
// in a NUL, which the C interface relies on.
UrlHandle parse(std::string_view url) {
  UrlHandle handle(curl_url());
  if (!handle) return nullptr;
  const std::string text(url);
  if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return nullptr;
  return handle;
}

// libcurl allocates the text it hands back, so owned takes it at once and frees it even if
// building the std::string throws. A part that the URL lacks comes back as nullopt.
std::optional<std::string> part(CURLU* url, CURLUPart which) {
  char* raw = nullptr;
  if (curl_url_get(url, which, &raw, 0) != CURLUE_OK || raw == nullptr) return std::nullopt;
  const CurlString owned(raw);
  return std::string(owned.get());
}

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string lowered(std::string_view text) {
  std::string result(text);
  std::ranges::transform(result, result.begin(),
                         [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
  return result;
}

// The name is decoded and lowered first, so "%54oken" is matched as "token". A marker counts
// anywhere in the name: "X-Signature" matches through "sig", and "postcode" matches through
// "code".
bool looksSecret(std::string_view encodedName) {
  static constexpr std::array<std::string_view, 11> markers = {
      "key", "token", "secret", "password", "passwd", "pwd", "code", "sig", "auth", "session", "credential"};
  const std::string name = lowered(HttpURL::decodeComponent(encodedName));
  return std::ranges::any_of(markers, [&](std::string_view marker) { return name.find(marker) != std::string::npos; });
}

}  // namespace

std::string HttpURL::encodeComponent(std::string_view text) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    // Taken as unsigned, since a negative char would give a bad index in the shift below. The two
    // UTF-8 bytes of "é", 0xC3 and 0xA9, become "%C3%A9".
    const auto byte = static_cast<unsigned char>(c);
    if (isUnreserved(byte)) {
      result.push_back(c);
    } else {
      result.push_back('%');
      result.push_back(digits[byte >> 4]);
      result.push_back(digits[byte & 0x0F]);
    }
  }
  return result;
}

std::string HttpURL::decodeComponent(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs two hex digits after the "%"; otherwise the "%" is kept as plain text, so
    // "100%" and "%zz" come back unchanged.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hexValue(text[i + 1]);
      const int low = hexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        result.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    result.push_back(text[i]);
  }
  return result;
}

// The segments go at the very end, so base must have no query or fragment. A base ending in "/"
// gets no second one: "/api/" with the segment "a/b" gives "/api/a%2Fb".
std::string HttpURL::appendingPath(std::string_view base, const std::vector<std::string>& segments) {
  std::string result(base);
  for (const auto& segment : segments) {
    if (result.empty() || result.back() != '/') result.push_back('/');
    result += encodeComponent(segment);
  }
  return result;
}

std::string HttpURL::withQuery(std::string_view url, const std::vector<QueryItem>& items) {
  std::string head(url);
  std::string fragment;
  // The fragment is set aside so that the items land in front of it: "/a?x=1#top" with y=2 gives
  // "/a?x=1&y=2#top".
  if (const auto hash = head.find('#'); hash != std::string::npos) {
    fragment = head.substr(hash);
    head.resize(hash);
  }
  for (const auto& [name, value] : items) {
    const bool hasQuery = head.find('?') != std::string::npos;
    if (!hasQuery) {
      head.push_back('?');
    } else if (head.back() != '?' && head.back() != '&') {
      head.push_back('&');
    }
    head += encodeComponent(name);
    head.push_back('=');
    head += encodeComponent(value);
  }
  return head + fragment;
}

std::optional<std::string> HttpURL::scheme(std::string_view url) {
  const auto handle = parse(url);
  if (!handle) return std::nullopt;
  const auto value = part(handle.get(), CURLUPART_SCHEME);
  if (!value) return std::nullopt;
  return lowered(*value);
}

std::optional<std::string> HttpURL::host(std::string_view url) {
  const auto handle = parse(url);
  if (!handle) return std::nullopt;
  const auto value = part(handle.get(), CURLUPART_HOST);
  if (!value || value->empty()) return std::nullopt;
  return lowered(*value);  // host names compare without case
}

bool HttpURL::isFetchable(std::string_view url) {
  // Only an explicit scheme counts: text without one is not taken for an http address.
  const auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string written = lowered(url.substr(0, colon));
  if (written != "http" && written != "https") return false;
  const auto parsedScheme = scheme(url);
  return parsedScheme && (*parsedScheme == "http" || *parsedScheme == "https") && host(url).has_value();
}

std::string HttpURL::redacted(std::string_view url) {
  std::string text(url);
  if (const auto hash = text.find('#'); hash != std::string::npos) text.resize(hash);

  // User information between the scheme and the host.
  if (const auto authority = text.find("://"); authority != std::string::npos) {
    const auto start = authority + 3;
    const auto end = text.find_first_of("/?", start);
    // The last "@" before the path or query ends the user information, so an "@" inside a password
    // is covered too, while one in the path or query is left alone.
    const auto at = text.rfind('@', end == std::string::npos ? std::string::npos : end);
    if (at != std::string::npos && at >= start) text.replace(start, at - start, "<redacted>");
  }

  const auto question = text.find('?');
  if (question == std::string::npos) return text;
  std::string result = text.substr(0, question + 1);
  std::string_view query(text);
  query.remove_prefix(question + 1);
  bool first = true;
  while (true) {
    const auto amp = query.find('&');
    const std::string_view item = query.substr(0, amp);
    if (!first) result.push_back('&');
    first = false;
    const auto equals = item.find('=');
    // An item without "=" has no value to hide and is copied as it is. Names stay readable in
    // their encoded form: "a=1&token=xyz" keeps "a=1&token=" and loses only "xyz".
    if (equals != std::string_view::npos && looksSecret(item.substr(0, equals))) {
      result += item.substr(0, equals);
      result += "=<redacted>";
    } else {
      result += item;
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return result;
}

}  // namespace Platform
