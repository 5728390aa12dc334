#pragma once

// One laid-out box of a timed item in one day column. An item that crosses midnight gives one
// piece per day; pieces that overlap in time share their column side by side, each in the first
// free sub-column of its cluster, widening into free sub-columns to its right. Neighbouring
// sub-columns overlap by 16 points, so a narrow box still shows its left edge under the next.
// A cluster never gets sub-columns narrower than `minimumColumnWidth`: the items of the columns
// that do not fit give no box and are gathered behind a "+N" box in the last column shown.

#include <cstdint>
#include <span>
#include <vector>

#include <QRectF>

#include "app/Sources/Planner/MacPlanner/CalendarEvent.hpp"
#include "app/Sources/Planner/MacPlanner/TimedEventOverflow.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/TimeZone.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Vorna {

struct TimedEventFrame {
  static constexpr double leftInset = 2;
  static constexpr double rightMargin = ZelCore::SpacingManager::defaultSpacing;
  static constexpr double columnOverlap = 16;
  static constexpr double verticalInset = 2;  // above and below
  static constexpr double minimumHeight = 12;
  static constexpr double minimumColumnWidth = 40;  // a title's first letters stay readable

  CalendarEvent event;        // the whole item, unchanged
  std::int64_t dayIndex = 0;  // the column of this piece
  QRectF frame;               // document coordinates, the top band included
  Platform::Date segmentStart;
  Platform::Date segmentEnd;

  bool operator==(const TimedEventFrame&) const = default;

  // The pieces of `items` inside day `dayIndex` (counted from `baseDate` in `calendar`, starting
  // in `timeZone`), cluster after cluster in time order. `topOffset` is the y of midnight. The
  // "+N" boxes of the day's crowded slots go to `overflow` when it is given.
  static std::vector<TimedEventFrame> layout(std::span<const CalendarEvent> items, std::int64_t dayIndex,
                                             Platform::Date baseDate, const Platform::Calendar& calendar,
                                             const Platform::TimeZone& timeZone, double dayWidth,
                                             double hourRowHeight, double topOffset,
                                             std::vector<TimedEventOverflow>* overflow = nullptr);
  // How many sub-columns a cluster shows side by side at most in a day `dayWidth` wide (at least
  // two: one box and the "+N").
  static std::size_t maximumColumns(double dayWidth);

  // The drawing and hit-testing order of a canvas's frames: start, end, then the item id
  // (CalendarEvent::idPrecedes).
  static bool precedes(const TimedEventFrame& a, const TimedEventFrame& b);
};

}  // namespace Vorna
