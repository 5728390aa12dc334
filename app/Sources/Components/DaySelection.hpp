#pragma once

// One day of the date picker's grid: the start of the day in the picker's calendar, an id unique
// within the grid (the moment in UTC with its offset), and on the first of a month the month's
// abbreviation in capitals.

#include <optional>
#include <string>

#include "platform/Base/Date.hpp"

namespace Vorna {

struct DaySelection {
  Platform::Date date;
  std::string id;
  std::optional<std::string> monthAbbreviation;

  DaySelection(Platform::Date day, std::optional<std::string> abbreviation);
  bool operator==(const DaySelection&) const = default;

  // "2026-03-01 00:00:00 +0000": the moment in UTC.
  static std::string describe(Platform::Date date);
};

}  // namespace Vorna
