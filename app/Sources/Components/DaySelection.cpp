/*
 * Builds one day of the grid and derives its id from the moment alone, so equal dates get equal
 * ids.
 */
#include "app/Sources/Components/DaySelection.hpp"

#include <fmt/format.h>

#include "platform/Base/Calendar.hpp"

namespace Vorna {

DaySelection::DaySelection(Platform::Date day, std::optional<std::string> abbreviation)
    : date(day), id(describe(day)), monthAbbreviation(std::move(abbreviation)) {}

std::string DaySelection::describe(Platform::Date date) {
  using Part = Platform::CalendarComponent;
  const auto c = Platform::Calendar::gregorianUTC().dateComponents(
      {Part::year, Part::month, Part::day, Part::hour, Part::minute, Part::second}, date);
  // Midnight on 1 March 2026 in a zone one hour ahead reads "2026-02-28 23:00:00 +0000".
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02} +0000", c.year.value_or(0), c.month.value_or(0),
                     c.day.value_or(0), c.hour.value_or(0), c.minute.value_or(0), c.second.value_or(0));
}

}  // namespace Vorna
