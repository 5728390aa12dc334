#pragma once

// Which tasks the Today lists show. Stored as its raw value under "selectedTodayDisplayOption";
// a stored text that names no option is kept as text and read by the sections builder as it is.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Shared/SharedKey.hpp"

namespace Vorna {

namespace SharedKeys {
// The raw value of the Today lists' display option; a text that names no option is kept as text.
inline constexpr auto selectedTodayDisplayOption =
    Platform::SharedKey<std::string>::appStorage("selectedTodayDisplayOption", [] { return std::string("today"); });
}  // namespace SharedKeys

enum class TodayDisplayOption { today, tomorrow, thisWeek, overdue, allTasks };

inline constexpr std::array<TodayDisplayOption, 5> allTodayDisplayOptions{
    TodayDisplayOption::today, TodayDisplayOption::tomorrow, TodayDisplayOption::thisWeek,
    TodayDisplayOption::overdue, TodayDisplayOption::allTasks};

std::string_view rawValue(TodayDisplayOption option);
// Exact text only: "Today" names no option.
std::optional<TodayDisplayOption> todayDisplayOptionFromRawValue(std::string_view text);
// The English title, which is also the text's key ("This Week").
std::string_view title(TodayDisplayOption option);
// The row's second line, seen from `now`: tomorrow's weekday name, the day range of the coming seven
// days with its month (both months when the range ends in the next one), nothing for the others.
std::optional<std::string> subtitle(TodayDisplayOption option, Platform::Date now, const Platform::Calendar& calendar);

}  // namespace Vorna
