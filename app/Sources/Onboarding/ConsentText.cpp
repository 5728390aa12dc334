/*
 * Turns Markdown links of the form "[label](path)" into rich-text anchors and escapes the rest.
 * html() scans from left to right, sends the text before each link through appendEscaped(), and
 * builds an anchor only when isWebDomain() accepts the host and isPath() accepts the target. Host,
 * path and colour go into the markup as given, so the two checks must stay ahead of the anchor and
 * linkColor must be a plain colour value.
 */
#include "app/Sources/Onboarding/ConsentText.hpp"

#include <cctype>

namespace Vorna {

namespace {

void appendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\n':
        out += "<br>";
        break;
      default:
        out += c;
    }
  }
}

bool isPath(std::string_view path) {
  // The leading '/' is what separates the path from the host in the address, so "/terms" passes
  // and "terms" does not.
  if (path.empty() || path.front() != '/') return false;
  for (const char c : path) {
    const auto u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '/' || c == '-' || c == '_' || c == '.')) return false;
  }
  return true;
}

}  // namespace

bool ConsentText::isWebDomain(std::string_view domain) {
  // The empty test comes first because front() and back() need at least one character. 253 is the
  // longest a DNS name can be in text form.
  if (domain.empty() || domain.size() > 253 || domain.front() == '.' || domain.back() == '.' ||
      domain.front() == '-' || domain.find("..") != std::string_view::npos) {
    return false;
  }
  for (const char c : domain) {
    // std::isalnum is undefined for negative values other than EOF, which a plain char above 127
    // can be, hence the cast.
    const auto u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '-' || c == '.')) return false;
  }
  return true;
}

std::string ConsentText::html(std::string_view markdown, std::string_view webDomain, std::string_view linkColor) {
  const bool linked = isWebDomain(webDomain);
  std::string out;
  std::size_t at = 0;
  while (at < markdown.size()) {
    const std::size_t open = markdown.find('[', at);
    // A failed search passes npos on, so a missing '[', "](" or ')' ends up as npos in end and the
    // remaining text is output as it stands.
    const std::size_t close = open == std::string_view::npos ? open : markdown.find("](", open);
    const std::size_t end = close == std::string_view::npos ? close : markdown.find(')', close);
    if (end == std::string_view::npos) {
      appendEscaped(out, markdown.substr(at));
      break;
    }
    appendEscaped(out, markdown.substr(at, open - at));
    const std::string_view label = markdown.substr(open + 1, close - open - 1);
    // For "[Terms](/terms)" at position 0: open is 0, close is 6 and end is 14, so the label is 5
    // characters from 1, the path is 6 characters from 8, and the scan goes on at 15.
    const std::string_view path = markdown.substr(close + 2, end - close - 2);
    if (linked && isPath(path)) {
      out += "<a href=\"https://";
      out += webDomain;
      out += path;
      out += "\" style=\"color:";
      out += linkColor;
      out += "\">";
      appendEscaped(out, label);
      out += "</a>";
    } else {
      appendEscaped(out, label);
    }
    at = end + 1;
  }
  return out;
}

}  // namespace Vorna
