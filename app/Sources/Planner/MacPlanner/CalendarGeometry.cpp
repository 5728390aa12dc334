/*
 * Converts between dates and positions on the week grid. Horizontally it counts calendar days from
 * a base date and multiplies by the column width; vertically it turns wall-clock minutes into
 * points, and dateAtPoint runs both conversions backwards. Where a time zone is passed, the
 * calendar is copied into that zone first, so the caller's calendar is left as it was. No state is
 * kept between calls.
 */
#include "app/Sources/Planner/MacPlanner/CalendarGeometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Vorna::CalendarGeometry {

namespace {

using Component = Platform::Calendar::Component;

Platform::Calendar inZone(const Platform::Calendar& calendar, const Platform::TimeZone& timeZone) {
  Platform::Calendar copy = calendar;
  copy.setTimeZone(timeZone);
  return copy;
}

// Narrows by saturating, since the calendar takes int while columns and hours are computed in 64
// bits.
int clampedInt(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

std::int64_t dayIndex(Platform::Date date, Platform::Date baseDate, const Platform::Calendar& calendar) {
  return calendar.dateComponents({Component::day}, baseDate, date).day.value_or(0);
}

double xForDayIndex(std::int64_t dayIndex, double dayWidth) { return static_cast<double>(dayIndex) * dayWidth; }

Platform::Date startOfDay(Platform::Date date, const Platform::Calendar& calendar, const Platform::TimeZone& timeZone) {
  return inZone(calendar, timeZone).startOfDay(date);
}

double minutesIntoDay(Platform::Date date, Platform::Date dayStart, const Platform::Calendar& calendar,
                      const Platform::TimeZone& timeZone) {
  if (!(date >= dayStart)) return 0;
  const Platform::Calendar zoned = inZone(calendar, timeZone);
  // The next midnight comes from the calendar rather than from adding 24 hours, so a day of 23 or
  // 25 hours ends where it should; 86400 seconds serve only when the calendar gives no date.
  const auto later = zoned.dateByAdding(Component::day, 1, dayStart);
  const Platform::Date nextStart = later ? zoned.startOfDay(*later) : dayStart.addingTimeInterval(86400);
  if (date >= nextStart) return 1440;
  const auto parts = zoned.dateComponents({Component::hour, Component::minute, Component::second}, date);
  const double seconds = date.timeIntervalSinceReferenceDate();
  // floor keeps the fraction positive for dates before the reference date: -0.25 gives 0.75, where
  // truncation would give -0.25.
  const double fraction = seconds - std::floor(seconds);
  // 15:30:30 gives 900 + 30 + 0.5 = 930.5. An hour that the clock repeats maps to the same minutes
  // both times.
  const double minutes = parts.hour.value_or(0) * 60.0 + parts.minute.value_or(0) + (parts.second.value_or(0) + fraction) / 60.0;
  return std::isnan(minutes) ? 0 : std::clamp(minutes, 0.0, 1440.0);
}

double yForTime(Platform::Date date, Platform::Date dayStart, const CalendarGeometryConstants& constants,
                const Platform::Calendar& calendar, const Platform::TimeZone& timeZone) {
  return minutesIntoDay(date, dayStart, calendar, timeZone) * constants.pointsPerMinute();
}

double yForHourMinute(Platform::Date date, const Platform::Calendar& calendar, double hourRowHeight) {
  const auto parts = calendar.dateComponents({Component::hour, Component::minute}, date);
  return parts.hour.value_or(0) * hourRowHeight + parts.minute.value_or(0) * (hourRowHeight / 60);
}

double yForHourMinute(Platform::Date date, const Platform::Calendar& calendar, const CalendarGeometryConstants& constants) {
  return yForHourMinute(date, calendar, constants.hourRowHeight);
}

Platform::Date dateAtPoint(QPointF point, Platform::Date baseDate, const Platform::Calendar& calendar,
                           const Platform::TimeZone& timeZone, const CalendarGeometryConstants& constants) {
  // floor, not truncation, so that x = -10 falls in column -1 and not in column 0.
  const auto column = static_cast<std::int64_t>(std::floor(point.x() / constants.dayWidth));
  const Platform::Date day = calendar.dateByAdding(Component::day, clampedInt(column), baseDate).value_or(baseDate);
  const double y = std::isnan(point.y()) ? 0 : std::max(point.y(), 0.0);
  const double minutes = y / constants.pointsPerMinute();
  const auto hour = static_cast<std::int64_t>(minutes / 60);
  const auto minute = static_cast<std::int64_t>(std::fmod(minutes, 60.0));
  // Year, month and day are read in the calendar's own zone, then combined with the hour and
  // minute in timeZone. With 60-point rows, y = 930 gives hour 15 and minute 30.
  Platform::DateComponents parts = calendar.dateComponents({Component::year, Component::month, Component::day}, day);
  parts.hour = clampedInt(hour);
  parts.minute = clampedInt(minute);
  return inZone(calendar, timeZone).dateFrom(parts).value_or(day);
}

DayRange visibleDayRange(const QRectF& rect, double dayWidth, double fraction) {
  // Written as a negation so that a NaN width is turned away too, before the divisions below.
  if (!(dayWidth > 0)) return {0, 0};
  const double threshold = fraction * dayWidth;
  const double minX = rect.left();
  const double maxX = rect.left() + rect.width();
  auto first = static_cast<std::int64_t>(std::floor(minX / dayWidth));
  // With 220-point columns and a fraction of 0.02 the threshold is 4.4 points: a left edge at 217
  // shows 3 points of column 0, so the range starts at 1.
  if (std::max(static_cast<double>(first + 1) * dayWidth - minX, 0.0) < threshold) ++first;
  // A right edge exactly on a column boundary belongs to the column before it: 660 gives 2, not 3.
  // This matters when fraction is 0, as the test below then drops nothing.
  auto last = static_cast<std::int64_t>(std::floor((maxX - 0.0001) / dayWidth));
  if (std::max(maxX - static_cast<double>(last) * dayWidth, 0.0) < threshold) --last;
  // A narrow rectangle across a boundary can lose both columns: from 218 to 222, first becomes 1
  // and last becomes 0, and the result is (1, 1).
  return {first, std::max(last, first)};
}

QSizeF contentSize(std::int64_t numberOfDays, const CalendarGeometryConstants& constants) {
  return {static_cast<double>(numberOfDays) * constants.dayWidth, constants.allDayHeight + 24 * constants.hourRowHeight};
}

}  // namespace Vorna::CalendarGeometry
