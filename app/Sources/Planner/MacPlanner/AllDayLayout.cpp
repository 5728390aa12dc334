#include "app/Sources/Planner/MacPlanner/AllDayLayout.hpp"

#include <algorithm>
#include <string_view>

#include "app/Sources/Planner/MacPlanner/CalendarGeometry.hpp"
#include "platform/Base/LocalizedCaseInsensitiveCollator.hpp"
#include "platform/Base/Text.hpp"

namespace Vorna::AllDayLayout {

namespace {

// The order of precedes, the titles compared by `compareTitles`.
template <class CompareTitles>
bool precedesBy(const AllDayEvent& a, const AllDayEvent& b, const CompareTitles& compareTitles) {
  if (a.start != b.start) return a.start < b.start;
  const double da = a.end.timeIntervalSince(a.start);
  const double db = b.end.timeIntervalSince(b.start);
  if (da != db) return da < db;
  if (a.title != b.title) {
    const auto order = compareTitles(a.title, b.title);
    if (order != 0) return order < 0;
  }
  // Titles that compare the same (also when they differ only in letter case) fall to the ids, so
  // the order is total and the packing never depends on the input order. The ids' bytes order as
  // their written forms do.
  return a.id < b.id;
}

}  // namespace

bool precedes(const AllDayEvent& a, const AllDayEvent& b) {
  return precedesBy(a, b, [](std::string_view x, std::string_view y) {
    return Platform::Text::localizedCaseInsensitiveCompare(x, y);
  });
}

void sortEvents(std::vector<AllDayEvent>& events) {
  // One collator for the whole sort: comparing titles one by one looks the locale up every time.
  const Platform::Text::LocalizedCaseInsensitiveCollator collator;
  std::ranges::stable_sort(events, [&](const AllDayEvent& a, const AllDayEvent& b) { return precedesBy(a, b, collator); });
}

namespace {

// The column of the day holding `date`: from the known day starts when it falls on one of them
// but the last (whose end they do not say), else from the calendar.
std::int64_t columnOf(Platform::Date date, Platform::Date baseDate, const Platform::Calendar& calendar,
                      KnownDayStarts known) {
  if (known.size() > 1 && known.front() <= date && date < known.back()) {
    return std::ranges::upper_bound(known, date) - known.begin() - 1;
  }
  return CalendarGeometry::dayIndex(calendar.startOfDay(date), baseDate, calendar);
}

}  // namespace

std::optional<AllDaySegment> makeSegment(const AllDayEvent& event, Platform::Date baseDate, std::int64_t rangeStart,
                                         std::int64_t rangeEnd, const Platform::Calendar& calendar, KnownDayStarts known) {
  const std::int64_t trueStart = columnOf(event.start, baseDate, calendar, known);
  std::int64_t trueEnd = columnOf(event.end, baseDate, calendar, known);
  if (trueStart >= trueEnd) trueEnd = trueStart + 1;
  const std::int64_t visibleStart = std::max(rangeStart, trueStart);
  const std::int64_t visibleEnd = std::min(rangeEnd, trueEnd);
  if (!(visibleStart < visibleEnd)) return std::nullopt;
  return AllDaySegment{.eventId = event.id,
                       .title = event.title,
                       .color = event.color,
                       .isBirthday = event.isBirthday,
                       .trueStartIndex = trueStart,
                       .trueEndIndex = trueEnd,
                       .visibleStartIndex = visibleStart,
                       .visibleEndIndex = visibleEnd};
}

std::vector<PackedAllDayRow> packRows(std::span<const AllDayEvent> events, Platform::Date baseDate, std::int64_t rangeStart,
                                      std::int64_t rangeEnd, const Platform::Calendar& calendar, KnownDayStarts known) {
  std::vector<AllDayEvent> sorted(events.begin(), events.end());
  sortEvents(sorted);
  std::vector<PackedAllDayRow> rows;
  for (const AllDayEvent& event : sorted) {
    auto segment = makeSegment(event, baseDate, rangeStart, rangeEnd, calendar, known);
    if (!segment) continue;
    auto row = std::ranges::find_if(rows, [&](const PackedAllDayRow& r) {
      return r.segments.back().visibleEndIndex <= segment->visibleStartIndex;
    });
    if (row == rows.end()) {
      rows.push_back({{std::move(*segment)}});
    } else {
      row->segments.push_back(std::move(*segment));
    }
  }
  return rows;
}

AllDayCaps capStyles(const AllDaySegment& segment, std::int64_t rangeStart, std::int64_t rangeEnd) {
  const bool roundStart = segment.trueStartIndex >= rangeStart && segment.trueStartIndex == segment.visibleStartIndex;
  const bool roundEnd = segment.trueEndIndex <= rangeEnd && segment.trueEndIndex == segment.visibleEndIndex;
  return {.leading = roundStart ? AllDayCapStyle::round : AllDayCapStyle::square,
          .trailing = roundEnd ? AllDayCapStyle::round : AllDayCapStyle::square,
          .showsTitle = segment.visibleStartIndex == std::max(rangeStart, segment.trueStartIndex)};
}

}  // namespace Vorna::AllDayLayout
