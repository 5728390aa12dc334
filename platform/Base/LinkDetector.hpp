#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// The web links written in a free text, in their order of appearance: every http and https link,
// and every bare host with an optional path ("zoom.us/j/1", "www.example.org"), given back as an
// http link. A link ends at white space, at a character that cannot stand in a URL and at a quote
// or angle bracket; punctuation at its end (".", ",", ";", ":", "!", "?", quotes) and a closing
// bracket without its opening one inside the link are not part of it. A bare host needs a dot, a
// top-level label of two letters or more, and no letter, digit, "@", "." or "/" right before it
// (so the domain of an e-mail address is no link). Every link given back parses as a URL.
std::vector<std::string> detectLinks(std::string_view text);

}  // namespace Platform
