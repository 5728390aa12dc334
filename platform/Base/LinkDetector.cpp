#include "platform/Base/LinkDetector.hpp"

#include <cstddef>
#include <optional>

#include "platform/Base/URLComponents.hpp"

namespace Platform {

namespace {

bool isLinkLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isLinkDigit(char c) { return c >= '0' && c <= '9'; }
bool isLinkAlphanumeric(char c) { return isLinkLetter(c) || isLinkDigit(c); }

// The characters a link may hold: printable ASCII but white space, quotes, angle brackets, the
// backtick, braces, the backslash, the caret and the pipe.
bool standsInLink(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte <= 0x20 || byte >= 0x7F) return false;
  switch (c) {
    case '"':
    case '\'':
    case '<':
    case '>':
    case '`':
    case '{':
    case '}':
    case '\\':
    case '^':
    case '|':
      return false;
    default:
      return true;
  }
}

bool isLinkTrailingPunctuation(char c) {
  switch (c) {
    case '.':
    case ',':
    case ';':
    case ':':
    case '!':
    case '?':
    case '*':
      return true;
    default:
      return false;
  }
}

// The link's length once its end is trimmed: trailing punctuation, and closing brackets that
// close nothing opened inside the link.
std::size_t linkTrimmedEnd(std::string_view link, std::size_t keepAtLeast) {
  std::size_t end = link.size();
  while (end > keepAtLeast) {
    const char last = link[end - 1];
    if (isLinkTrailingPunctuation(last)) {
      --end;
      continue;
    }
    const char opening = last == ')' ? '(' : (last == ']' ? '[' : '\0');
    if (opening == '\0') break;
    int depth = 0;
    for (std::size_t i = 0; i < end; ++i) {
      if (link[i] == opening) ++depth;
      if (link[i] == last) --depth;
    }
    if (depth >= 0) break;  // balanced: the bracket belongs to the link
    --end;
  }
  return end;
}

bool linkStartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The length of a bare host at the start of `text` ("zoom.us", "a.b-c.example"), when it is one:
// labels of letters, digits and inner hyphens, at least two, the last of two letters or more.
std::optional<std::size_t> bareHostLength(std::string_view text) {
  std::size_t at = 0;
  int labels = 0;
  std::size_t lastLabelStart = 0;
  while (true) {
    const std::size_t start = at;
    while (at < text.size() && (isLinkAlphanumeric(text[at]) || text[at] == '-')) ++at;
    if (at == start || text[start] == '-' || text[at - 1] == '-') break;
    ++labels;
    lastLabelStart = start;
    if (at + 1 < text.size() && text[at] == '.' && isLinkAlphanumeric(text[at + 1])) {
      ++at;
      continue;
    }
    break;
  }
  if (labels < 2) return std::nullopt;
  std::size_t end = lastLabelStart;
  while (end < text.size() && (isLinkAlphanumeric(text[end]) || text[end] == '-')) ++end;
  const std::string_view top = text.substr(lastLabelStart, end - lastLabelStart);
  if (top.size() < 2) return std::nullopt;
  for (const char c : top) {
    if (!isLinkLetter(c)) return std::nullopt;
  }
  // A host runs on only into a port or a path (or the link's end), never into more word.
  if (end < text.size() && standsInLink(text[end]) && text[end] != '/' && text[end] != ':' && text[end] != '?' &&
      text[end] != '#' && !isLinkTrailingPunctuation(text[end]) && text[end] != ')' && text[end] != ']') {
    return std::nullopt;
  }
  return end;
}

}  // namespace

std::vector<std::string> detectLinks(std::string_view text) {
  std::vector<std::string> links;
  std::size_t at = 0;
  while (at < text.size()) {
    const bool boundary = at == 0 || (!isLinkAlphanumeric(text[at - 1]) && text[at - 1] != '@' && text[at - 1] != '.' &&
                                      text[at - 1] != '/' && text[at - 1] != '-');
    if (!boundary || !isLinkAlphanumeric(text[at])) {
      ++at;
      continue;
    }
    std::size_t keep = 0;
    std::string prefix;
    const std::string_view rest = text.substr(at);
    if (linkStartsWithNoCase(rest, "https://")) {
      keep = 8;
    } else if (linkStartsWithNoCase(rest, "http://")) {
      keep = 7;
    } else if (const auto host = bareHostLength(rest)) {
      keep = *host;
      prefix = "http://";
    } else {
      ++at;
      continue;
    }
    std::size_t end = 0;
    while (end < rest.size() && standsInLink(rest[end])) ++end;
    end = linkTrimmedEnd(rest.substr(0, end), keep);
    const std::string_view found = rest.substr(0, end);
    if (end > keep || !prefix.empty()) {
      std::string link = prefix + std::string(found);
      const auto parsed = URLComponents::parse(link);
      if (parsed && !parsed->host().value_or("").empty()) links.push_back(std::move(link));
    }
    at += std::max<std::size_t>(end, 1);
  }
  return links;
}

}  // namespace Platform
