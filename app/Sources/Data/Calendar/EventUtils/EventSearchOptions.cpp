/*
 * Builds search requests whose limit is within bounds. forDay turns a day into a window of dates
 * and passes on to the constructor, which does the clamping.
 */
#include "app/Sources/Data/Calendar/EventUtils/EventSearchOptions.hpp"

#include <algorithm>
#include <utility>

namespace Vorna {

// A limit of 0 becomes 1 and one of 500 becomes 100.
EventSearchOptions::EventSearchOptions(std::string text, bool withAllDay, std::int64_t maximum,
                                       std::optional<Platform::Date> start, std::optional<Platform::Date> end,
                                       bool visibleOnly)
    : query(std::move(text)),
      includeAllDay(withAllDay),
      limit(std::clamp<std::int64_t>(maximum, 1, 100)),
      dateIntervalStart(start),
      dateIntervalEnd(end),
      visibleCalendarsOnly(visibleOnly) {}

EventSearchOptions EventSearchOptions::forDay(std::string query, bool includeAllDay, std::int64_t limit,
                                              std::optional<Platform::Date> day, bool visibleCalendarsOnly,
                                              const Platform::Calendar& calendar) {
  std::optional<Platform::Date> start;
  std::optional<Platform::Date> end;
  if (day) {
    start = calendar.startOfDay(*day);
    // The calendar steps to the next day, so a day of 23 or 25 hours still ends right; one second
    // back keeps the next midnight out of the window.
    if (const auto next = calendar.dateByAdding(Platform::Calendar::Component::day, 1, *start)) {
      end = calendar.dateByAdding(Platform::Calendar::Component::second, -1, *next);
    }
  }
  return EventSearchOptions(std::move(query), includeAllDay, limit, start, end, visibleCalendarsOnly);
}

}  // namespace Vorna
