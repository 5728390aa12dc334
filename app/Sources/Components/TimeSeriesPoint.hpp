#pragma once

#include <string>

#include "app/Sources/Components/TimeSeriesRange.hpp"
#include "platform/Base/DateInterval.hpp"

namespace Vorna {

// One bucket of a chart series: the interval it covers and its value. The id is a pure function
// of the interval, so two builds of one bucket carry the same id.
struct TimeSeriesPoint {
  std::string id;
  Platform::DateInterval interval;
  double value = 0;

  bool operator==(const TimeSeriesPoint&) const = default;

  // "<start>-<end>", each in whole seconds since 2001-01-01 00:00 UTC, rounded half away from zero.
  static std::string identifier(const Platform::DateInterval& interval);
  static TimeSeriesPoint make(const Platform::DateInterval& interval, double value) {
    return {identifier(interval), interval, value};
  }
  // The fallback of the accessibility texts when there is nothing to describe.
  static const TimeSeriesPoint& empty();
};

}  // namespace Vorna
