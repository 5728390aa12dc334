#pragma once

#include <string_view>

#include "platform/Base/DateFormatter.hpp"
#include "platform/Base/Locale.hpp"

namespace Vorna {

// The time of day as the prompts for the language model write it: the locale's short time, no
// date, in the zone of that identifier (an identifier that names no zone keeps the formatter's
// default).
Platform::DateFormatter shortTimeFormatter(std::string_view timeZoneIdentifier, const Platform::Locale& locale);

}  // namespace Vorna
