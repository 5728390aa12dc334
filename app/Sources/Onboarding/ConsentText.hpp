#pragma once

#include <string>
#include <string_view>

namespace Vorna {

// The consent line of the welcome page: its Markdown links ("[Terms](/terms)") become links to
// those paths on the product's web domain. While the domain is unknown (empty) or is not a plain
// host name, the labels stay plain text: nothing guesses an address. Everything else is escaped.
struct ConsentText {
  // The rich text a label shows; `linkColor` is "#RRGGBB".
  static std::string html(std::string_view markdown, std::string_view webDomain, std::string_view linkColor);
  // Whether `domain` is a host name a link may point at (letters, digits, '-' and '.', no scheme,
  // path, port or user).
  static bool isWebDomain(std::string_view domain);
};

}  // namespace Vorna
