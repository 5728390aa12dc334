/*
 * Turns a range into its text and back; the parser searches rawValue's own results, so the two
 * directions cannot disagree.
 */
#include "app/Sources/Components/TimeSeriesRange.hpp"

namespace Vorna {

std::string_view rawValue(TimeSeriesRange range) {
  switch (range) {
    case TimeSeriesRange::day:
      return "day";
    case TimeSeriesRange::week:
      return "week";
    case TimeSeriesRange::month:
      return "month";
    case TimeSeriesRange::year:
      return "year";
  }
  return "";
}

std::optional<TimeSeriesRange> timeSeriesRange(std::string_view raw) {
  for (const TimeSeriesRange range : allTimeSeriesRanges) {
    // The match is exact, so "Week" gives nullopt.
    if (rawValue(range) == raw) return range;
  }
  return std::nullopt;
}

}  // namespace Vorna
