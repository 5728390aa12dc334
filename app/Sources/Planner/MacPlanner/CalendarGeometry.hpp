#pragma once

// The week grid's one coordinate system, shared by the canvas, the hour sidebar, the day header,
// the all-day strip and their controller: day columns `dayWidth` wide counted from a base date
// (column d spans d × dayWidth … (d + 1) × dayWidth, negative days lie before the base date), and
// below the all-day band 24 hour rows. The functions here measure y from midnight of the hour rows;
// views that put the rows under the band add `allDayHeight` themselves. Pure, for any thread.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cstdint>

#include "app/Sources/Planner/MacPlanner/CalendarGeometryConstants.hpp"
#include "app/Sources/Planner/MacPlanner/DayRange.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/TimeZone.hpp"

namespace Vorna::CalendarGeometry {

// The minimum share of a column that counts it as shown.
inline constexpr double minimumVisibleFraction = 0.02;

// The whole days the calendar counts from the base date to the date, truncated toward zero (a few
// hours before the base date is day 0); 0 when the calendar gives none. Pass a start of day where a
// column is meant.
std::int64_t dayIndex(Platform::Date date, Platform::Date baseDate, const Platform::Calendar& calendar);

// The left edge of the column.
double xForDayIndex(std::int64_t dayIndex, double dayWidth);

// The start of the date's day in the calendar set to `timeZone`.
Platform::Date startOfDay(Platform::Date date, const Platform::Calendar& calendar, const Platform::TimeZone& timeZone);

// The date's wall-clock minutes on the day that starts at `dayStart` (the calendar set to
// `timeZone`): hour × 60 + minute + seconds / 60; 0 before the day start, 1440 at or after the next
// day's start. On a daylight-saving day the hour lines keep their wall-clock places, so a 15:00
// event starts on the 15:00 line whether the day has 23, 24 or 25 hours.
double minutesIntoDay(Platform::Date date, Platform::Date dayStart, const Platform::Calendar& calendar,
                      const Platform::TimeZone& timeZone);

// y of the date inside the day starting at `dayStart`: its wall-clock minutes × pointsPerMinute.
double yForTime(Platform::Date date, Platform::Date dayStart, const CalendarGeometryConstants& constants,
                const Platform::Calendar& calendar, const Platform::TimeZone& timeZone);

// y of the date's wall-clock hour and minute in the calendar's own zone; seconds dropped.
double yForHourMinute(Platform::Date date, const Platform::Calendar& calendar, double hourRowHeight);
double yForHourMinute(Platform::Date date, const Platform::Calendar& calendar, const CalendarGeometryConstants& constants);

// The date under the point: the column's day at the hour and minute the y gives (truncated, not
// snapped; a negative y is midnight; the hour is not capped, so the calendar rolls 24:00 over),
// composed in `timeZone`. The un-timed day when composing fails, the base date when the day does.
Platform::Date dateAtPoint(QPointF point, Platform::Date baseDate, const Platform::Calendar& calendar,
                           const Platform::TimeZone& timeZone, const CalendarGeometryConstants& constants);

// The first and last columns the rectangle shows, each at least `fraction` of a column inside it;
// never empty ((first, first) at least); (0, 0) when dayWidth ≤ 0. Callers clamp it to their days.
DayRange visibleDayRange(const QRectF& rect, double dayWidth, double fraction = minimumVisibleFraction);

// The whole canvas: the days side by side, the band and 24 hour rows.
QSizeF contentSize(std::int64_t numberOfDays, const CalendarGeometryConstants& constants);

}  // namespace Vorna::CalendarGeometry
