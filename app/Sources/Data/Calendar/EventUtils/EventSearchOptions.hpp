#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Base/Date.hpp"

namespace Vorna {

// One event search request: the text to look for, whether all-day events count, how many hits at
// most, an optional window of dates, and whether only the events of visible calendars count.
struct EventSearchOptions {
  std::string query;
  bool includeAllDay = true;
  std::int64_t limit = 50;
  std::optional<Platform::Date> dateIntervalStart;
  std::optional<Platform::Date> dateIntervalEnd;
  bool visibleCalendarsOnly = false;

  bool operator==(const EventSearchOptions&) const = default;
};

}  // namespace Vorna
