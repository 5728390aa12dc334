/*
 * Builds a bucket's text id from the two ends of its interval and keeps one shared placeholder
 * point.
 */
#include "app/Sources/Components/TimeSeriesPoint.hpp"

#include <cmath>

namespace Vorna {

std::string TimeSeriesPoint::identifier(const Platform::DateInterval& interval) {
  const auto seconds = [](Platform::Date date) {
    // A start of 0.4 and an end of 86400 give "0-86400".
    return std::to_string(static_cast<long long>(std::round(date.timeIntervalSinceReferenceDate())));
  };
  return seconds(interval.start) + "-" + seconds(interval.end());
}

const TimeSeriesPoint& TimeSeriesPoint::empty() {
  static const TimeSeriesPoint point{"empty", Platform::DateInterval(Platform::Date::distantPast(), 0), 0};
  return point;
}

}  // namespace Vorna
