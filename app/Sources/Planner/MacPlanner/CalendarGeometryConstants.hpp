#pragma once

namespace Vorna {

// The week grid's metrics, in points. Every view of one grid holds the same value.
struct CalendarGeometryConstants {
  double dayWidth = 220;      // one day column
  double allDayHeight = 32;   // the band above the hour rows on the canvas
  double hourRowHeight = 60;  // one hour row: a minute is a point at this value
  double dayGutter = 1;       // the separator drawn centred on each column's left edge

  double pointsPerMinute() const { return hourRowHeight / 60; }

  // Field by field as doubles: a NaN field never compares equal.
  bool operator==(const CalendarGeometryConstants&) const = default;
};

}  // namespace Vorna
