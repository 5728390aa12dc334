#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Base/JsonFwd.hpp"

namespace ZelCore {

// A day of the week. Its position (0 to 6) plus one is the calendar weekday number, 1 = Sunday.
enum class Weekday { sunday, monday, tuesday, wednesday, thursday, friday, saturday };

inline constexpr Weekday allWeekdays[] = {Weekday::sunday,   Weekday::monday, Weekday::tuesday,
                                          Weekday::wednesday, Weekday::thursday, Weekday::friday,
                                          Weekday::saturday};

// "Sunday" … "Saturday": the coded form.
std::string_view rawValue(Weekday weekday);
// Exact, case-sensitive.
std::optional<Weekday> weekdayFromRawValue(std::string_view text);

// 1 = Sunday … 7 = Saturday; anything else gives nothing.
std::optional<Weekday> weekdayFromCalendarWeekday(long long number);
int calendarWeekday(Weekday weekday);

// "SU" … "SA".
std::string_view rruleCode(Weekday weekday);
// Upper-cases first: "mo" and "Mo" give monday; "MON" gives nothing.
std::optional<Weekday> weekdayFromRRuleCode(std::string_view text);

// "Sun" … "Sat" and "Sunday" … "Saturday" from the string catalogue.
std::string shortLocalizedName(Weekday weekday);
std::string localizedName(Weekday weekday);

// Coded as its raw value; any other text fails, naming `key` when given.
Platform::Json toJson(Weekday weekday);
Weekday decodeWeekday(const Platform::Json& json, std::string_view key = {});

}  // namespace ZelCore

template <>
struct std::hash<ZelCore::Weekday> {
  std::size_t operator()(ZelCore::Weekday weekday) const noexcept {
    return std::hash<std::string_view>{}(ZelCore::rawValue(weekday));
  }
};
