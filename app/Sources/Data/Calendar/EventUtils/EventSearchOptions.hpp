#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

// One event search request: the text to look for, whether all-day events count, how many hits at
// most, an optional window of dates, and whether only the events of visible calendars count.
// Built only through the constructor or forDay, which keep the limit within 1…100.
struct EventSearchOptions {
  std::string query;
  bool includeAllDay = true;
  std::int64_t limit = 50;
  std::optional<Platform::Date> dateIntervalStart;
  std::optional<Platform::Date> dateIntervalEnd;
  bool visibleCalendarsOnly = false;

  EventSearchOptions(std::string query, bool includeAllDay, std::int64_t limit,
                     std::optional<Platform::Date> dateIntervalStart, std::optional<Platform::Date> dateIntervalEnd,
                     bool visibleCalendarsOnly);

  // A request over one day of the calendar, from its start to 23:59:59 (the end absent when the
  // calendar cannot say), or over all dates without a day.
  static EventSearchOptions forDay(std::string query, bool includeAllDay, std::int64_t limit,
                                   std::optional<Platform::Date> day, bool visibleCalendarsOnly,
                                   const Platform::Calendar& calendar = Platform::Calendar::current());

  bool operator==(const EventSearchOptions&) const = default;
};

}  // namespace Vorna
