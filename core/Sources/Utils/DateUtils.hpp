#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/DateFormatter.hpp"

namespace ZelCore {

// Date helpers for the labels of rows, the planner, editors and proposals. The calendar argument
// defaults to the user's current calendar; texts use its locale and time zone. Functions that
// ask for "now" take it as an argument with the current date as default, so tests can pin it.

// The start of the Sunday of the week holding the date, whatever the calendar's first weekday.
Platform::Date startOfWeek(Platform::Date date,
                           const Platform::Calendar& calendar = Platform::Calendar::autoupdatingCurrent());

// The date plus n calendar days (the date itself when the calendar cannot add them).
Platform::Date addingDays(Platform::Date date, int days,
                          const Platform::Calendar& calendar = Platform::Calendar::autoupdatingCurrent());

// The hour and minute read from `timeText` with `pattern`, on the year, month and day of `day`.
std::optional<Platform::Date> combiningTime(
    std::string_view timeText, std::string_view pattern, Platform::Date day,
    const Platform::Calendar& calendar = Platform::Calendar::autoupdatingCurrent());

// "EEEE", "MMMM", "yyyy" and "HH:mm" of the date.
std::string weekdayName(Platform::Date date,
                        const Platform::Calendar& calendar = Platform::Calendar::autoupdatingCurrent());
std::string monthName(Platform::Date date,
                      const Platform::Calendar& calendar = Platform::Calendar::autoupdatingCurrent());
std::string yearString(Platform::Date date,
                       const Platform::Calendar& calendar = Platform::Calendar::autoupdatingCurrent());
std::string timeString(Platform::Date date,
                       const Platform::Calendar& calendar = Platform::Calendar::autoupdatingCurrent());
// The time alone in the given style.
std::string timeText(Platform::Date date, Platform::DateFormatter::Style style,
                     const Platform::Calendar& calendar = Platform::Calendar::autoupdatingCurrent());
// The day of the month as an ordinal in the locale ("1st", "22nd"); plain digits as a fallback.
std::string ordinalDayString(Platform::Date date,
                             const Platform::Calendar& calendar = Platform::Calendar::autoupdatingCurrent());

// "Today", "Tomorrow", the short weekday within the current week of the year (only with relative
// words), else "dd/MM"; with the time asked for, a space and the short-style time follow.
std::string friendlyDayText(Platform::Date date, bool relativeWords, bool includeTime,
                            Platform::Date now = Platform::Date::now(),
                            const Platform::Calendar& calendar = Platform::Calendar::autoupdatingCurrent());

// "Today", "Yesterday", the short weekday for tomorrow up to a week ahead or two days to a week
// back, else the catalogue's "dd/MM" pattern.
std::string relativeDayLabel(Platform::Date date, Platform::Date now = Platform::Date::now(),
                             const Platform::Calendar& calendar = Platform::Calendar::autoupdatingCurrent());

bool isAtLeastOneYearAgo(Platform::Date date, Platform::Date now = Platform::Date::now(),
                         const Platform::Calendar& calendar = Platform::Calendar::autoupdatingCurrent());

// now - n minutes <= date <= now. A count below 1 gives false: no window to lie in.
bool isWithinLastMinutes(Platform::Date date, std::int64_t minutes,
                         Platform::Date now = Platform::Date::now());

// The start of the date's day in the shared Gregorian UTC calendar.
Platform::Date startOfUTCDay(Platform::Date date);

// The deadline text of task rows.
struct DeadlineDisplayFormatter {
  // "1 day due", "%lld days due", or the friendly day text of the deadline with relative words.
  static std::string text(Platform::Date deadline, Platform::Date now,
                          const Platform::Calendar& calendar);
};

}  // namespace ZelCore
