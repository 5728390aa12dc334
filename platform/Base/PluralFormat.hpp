#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Base/Locale.hpp"

namespace Platform {

// The text for `key` in the user's language as an ICU plural message ("{count, plural, one {# guest}
// other {# guests}}"), formatted for `count` by the locale's plural rules, so each language words
// every number its own way from one key. A text that is no such message comes back as it is.
std::string localizedPlural(std::string_view key, std::int64_t count, const Locale& locale = Locale::current());

}  // namespace Platform
