/*
 * Turns the all-day lines of seven day summaries into bar pieces per day column. The lines are
 * first reduced to one event per item id, and those events are packed into rows, or the rows of an
 * equal earlier packing are reused. Each packed segment is then cut into one piece per day it
 * covers. Details the packing does not carry wait in a side table keyed by id and are joined back
 * during the cutting.
 */
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthWeekBars.hpp"

#include <algorithm>
#include <unordered_map>

#include "app/Sources/Planner/MacPlanner/AllDayLayout.hpp"

namespace Vorna {

namespace {

// Gathered anew on each build, so a changed response status shows even when the kept rows are
// reused.
struct Recorded {
  std::string colorHex;
  bool isReferenceOverlay = false;
  std::optional<ZelCore::ResponseStatus> selfResponseStatus;
  std::optional<std::string> externalEventID;
};

}  // namespace

MonthWeekBars MonthWeekBars::build(Platform::Date weekStart, const std::array<const MonthDaySummary*, 7>& summaries,
                                   const Platform::Calendar& calendar) {
  // An empty packing never equals a week that has items, so this overload packs each time.
  MonthWeekPacking fresh;
  return build(weekStart, summaries, calendar, fresh);
}

MonthWeekBars MonthWeekBars::build(Platform::Date weekStart, const std::array<const MonthDaySummary*, 7>& summaries,
                                   const Platform::Calendar& calendar, MonthWeekPacking& kept,
                                   AllDayLayout::KnownDayStarts dayStarts) {
  MonthWeekBars bars;
  std::vector<AllDayEvent> events;
  std::unordered_map<Platform::UUID, Recorded> recorded;
  for (const MonthDaySummary* summary : summaries) {
    if (summary == nullptr) continue;
    for (const MonthEventLine& line : summary->allDay) {
      if (!line.allDayTrueStart || !line.allDayTrueEndExclusive) continue;
      // An item spanning three days can be met in three summaries; a second copy would be packed
      // as another bar.
      if (recorded.contains(line.id)) continue;
      AllDayEvent event;
      event.id = line.id;
      event.title = line.title;
      event.start = *line.allDayTrueStart;
      event.end = *line.allDayTrueEndExclusive;
      event.color = line.color;
      events.push_back(std::move(event));
      recorded.emplace(line.id, Recorded{line.colorHex, line.isReferenceOverlay, line.selfResponseStatus, line.externalEventID});
    }
  }
  // A week without items leaves `kept` as it was.
  if (events.empty()) return bars;
  // The packing sorts by a complete order of its own, so the gathering order only has to be the
  // same for the same week to let the kept packing be found again.
  if (kept.weekStart != weekStart || kept.events != events) {
    kept.rows = AllDayLayout::packRows(events, weekStart, 0, 7, calendar, dayStarts);
    kept.weekStart = weekStart;
    // Moved only after packRows has read the events; `events` must not be read below this point.
    kept.events = std::move(events);
  }
  const std::vector<PackedAllDayRow>& rows = kept.rows;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (const AllDaySegment& segment : rows[r].segments) {
      if (segment.visibleEndIndex <= segment.visibleStartIndex) continue;
      // Indices count days from the week's start, and ends are exclusive. With true range -2 to 3
      // and visible range 0 to 3, the pieces fall in columns 0, 1 and 2. The clamped start is 0,
      // so column 0 shows the title and also connects left, while column 2 does not connect right.
      const std::int64_t clampedStart = std::max<std::int64_t>(segment.trueStartIndex, 0);
      const bool continuesBefore = segment.trueStartIndex < 0 || segment.trueStartIndex != segment.visibleStartIndex;
      const bool continuesAfter = segment.trueEndIndex >= 8 || segment.trueEndIndex != segment.visibleEndIndex;
      // The lookup finds its id because rows are reused only for equal events.
      const Recorded& info = recorded.at(segment.eventId);
      for (std::int64_t c = std::max<std::int64_t>(segment.visibleStartIndex, 0);
           c < std::min<std::int64_t>(segment.visibleEndIndex, 7); ++c) {
        MonthAllDayRenderLine line;
        line.id = segment.eventId;
        line.externalEventID = info.externalEventID;
        line.title = segment.title;
        line.colorHex = info.colorHex;
        line.selfResponseStatus = info.selfResponseStatus;
        line.isReferenceOverlay = info.isReferenceOverlay;
        line.showTitle = c == segment.visibleStartIndex && clampedStart == segment.visibleStartIndex;
        line.connectsLeft = c > segment.visibleStartIndex || continuesBefore;
        line.connectsRight = c < segment.visibleEndIndex - 1 || continuesAfter;
        line.rowIndex = static_cast<std::int64_t>(r);
        bars.days.at(static_cast<std::size_t>(c)).push_back(std::move(line));
      }
    }
  }
  for (auto& day : bars.days) {
    std::stable_sort(day.begin(), day.end(), [](const MonthAllDayRenderLine& a, const MonthAllDayRenderLine& b) {
      return a.rowIndex < b.rowIndex;
    });
  }
  return bars;
}

}  // namespace Vorna
