/*
 * Decides whether a text is an http or https link and, if so, returns it unchanged together with
 * the host cut out of it; other text gives an empty result.
 */
#include "app/Sources/TaskEditor/TaskEditorLink.hpp"

#include <algorithm>
#include <cctype>

namespace Vorna {

namespace {

bool isSchemeCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

// The characters a URL may hold as they are (RFC 3986), '%' included for its escapes; anything
// else (spaces, quotes, angle brackets, non-ASCII bytes) means the text is no URL.
bool isURLCharacter(char c) {
  if (std::isalnum(static_cast<unsigned char>(c)) != 0) return true;
  constexpr std::string_view allowed = "-._~:/?#[]@!$&'()*+,;=%";
  return allowed.find(c) != std::string_view::npos;
}

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::optional<TaskEditorLink> TaskEditorLink::parse(std::string_view text) {
  if (text.empty() || !std::ranges::all_of(text, isURLCharacter)) return std::nullopt;
  const auto colon = text.find(':');
  // A colon in first place would leave the scheme empty, and front() below needs a character.
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  const std::string_view scheme = text.substr(0, colon);
  if (std::isalpha(static_cast<unsigned char>(scheme.front())) == 0 || !std::ranges::all_of(scheme, isSchemeCharacter)) {
    return std::nullopt;
  }
  const std::string lowerScheme = lowered(scheme);
  if (lowerScheme != "http" && lowerScheme != "https") return std::nullopt;

  TaskEditorLink link{std::string(text), {}};
  std::string_view rest = text.substr(colon + 1);
  if (rest.starts_with("//")) {
    // The position counts from the start of `rest`, so 2 comes off to make a length: "//a.b/c"
    // finds 5 and keeps the 3 characters "a.b".
    std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    // User details end at the last '@' and are no part of the host.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (authority.starts_with('[')) {
      // An IPv6 address has colons of its own, so it is cut at the brackets and not at a port
      // colon: "[::1]:80" gives "::1".
      const auto close = authority.find(']');
      if (close == std::string_view::npos) return std::nullopt;
      authority = authority.substr(1, close - 1);
    } else if (const auto port = authority.find(':'); port != std::string_view::npos) {
      authority = authority.substr(0, port);
    }
    link.host = std::string(authority);
  }
  return link;
}

}  // namespace Vorna
