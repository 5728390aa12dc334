#pragma once

#include <string>
#include <string_view>

namespace Platform {

// Text read from outside (calendar files, service replies) as well-formed UTF-8. Each byte that
// starts no well-formed sequence (a stray continuation byte, a truncated, overlong or surrogate
// sequence, a code point past U+10FFFF) becomes U+FFFD; the rest stays byte for byte.

// Whether the text is well-formed UTF-8 already.
bool isValidUtf8(std::string_view text);
// Repairs the text in place; returns whether it was valid (and so left untouched).
bool repairUtf8(std::string& text);
// The text itself when it is valid; else its repaired copy, kept in `storage`. Spares the copy of
// a large reply that is, as nearly all are, well formed.
std::string_view repairedUtf8(std::string_view text, std::string& storage);

}  // namespace Platform
