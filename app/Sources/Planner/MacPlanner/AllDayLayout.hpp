#pragma once

// All-day items stacked into rows of bars over a range of day columns [rangeStart, rangeEnd):
// ordered, clipped to the range, packed first fit. The week strip packs its visible columns; the
// month grid packs each week's columns 0 … 7. Pure.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/Sources/Planner/MacPlanner/AllDayCapStyle.hpp"
#include "app/Sources/Planner/MacPlanner/AllDayEvent.hpp"
#include "app/Sources/Planner/MacPlanner/AllDaySegment.hpp"
#include "app/Sources/Planner/MacPlanner/PackedAllDayRow.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna::AllDayLayout {

// A total order: the earlier start first, then the shorter, then the title by the current locale's
// case-insensitive collation, then (titles the same, letter case included or not) the id's text.
bool precedes(const AllDayEvent& a, const AllDayEvent& b);

// Stable, by precedes.
void sortEvents(std::vector<AllDayEvent>& events);

// The starts of consecutive days from column 0's on, as a caller keeps them (the month grid's
// week): the column of a date on one of these days but the last is read from them; the calendar
// is asked only about the dates outside. The columns are the same either way.
using KnownDayStarts = std::span<const Platform::Date>;

// The item clipped to the range in the calendar's own zone (base date = the start of column 0's
// day): its first day and the day holding `end` (at least one day after the first); none when it
// has no day in the range.
std::optional<AllDaySegment> makeSegment(const AllDayEvent& event, Platform::Date baseDate, std::int64_t rangeStart,
                                         std::int64_t rangeEnd, const Platform::Calendar& calendar,
                                         KnownDayStarts known = {});

// The rows, top first: in sorted order each segment joins the first row whose last bar ends on or
// before its first day, else opens a row. The caller's list is not changed.
std::vector<PackedAllDayRow> packRows(std::span<const AllDayEvent> events, Platform::Date baseDate, std::int64_t rangeStart,
                                      std::int64_t rangeEnd, const Platform::Calendar& calendar,
                                      KnownDayStarts known = {});

// Round ends where the item truly starts or ends inside [rangeStart, rangeEnd); the title on the
// piece that begins at the later of the range's and the item's start.
AllDayCaps capStyles(const AllDaySegment& segment, std::int64_t rangeStart, std::int64_t rangeEnd);

}  // namespace Vorna::AllDayLayout
