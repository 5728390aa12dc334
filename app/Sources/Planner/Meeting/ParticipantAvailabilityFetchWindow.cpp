/*
 * Works out whole-day ranges by calendar steps from the start of a day, each step falling back to
 * a given date when the calendar yields none.
 */
#include "app/Sources/Planner/Meeting/ParticipantAvailabilityFetchWindow.hpp"

namespace Vorna {

namespace {

Platform::Date addingDays(const Platform::Calendar& calendar, Platform::Date date, int days, Platform::Date fallback) {
  return calendar.dateByAdding(Platform::Calendar::Component::day, days, date).value_or(fallback);
}

}  // namespace

Platform::DateInterval ParticipantAvailabilityFetchWindow::horizon(Platform::Date date,
                                                                   const Platform::Calendar& calendar,
                                                                   const ParticipantAvailabilitySettings& settings) {
  const Platform::Date start = calendar.startOfDay(date);
  return Platform::DateInterval::fromTo(start, addingDays(calendar, start, settings.horizonDays, start));
}

ParticipantAvailabilityFetchWindow ParticipantAvailabilityFetchWindow::forDisplayRange(
    Platform::Date displayStart, Platform::Date displayEnd, Platform::Date now, const Platform::Calendar& calendar) {
  const Platform::Date firstDay = calendar.startOfDay(displayStart);
  // The day of `displayEnd` is itself shown, so the range ends a day later. Showing 4 to 10 March
  // gives 4 March to 11 March.
  const Platform::Date afterLastDay = addingDays(calendar, calendar.startOfDay(displayEnd), 1, firstDay);
  const Platform::Date fetchStart = addingDays(calendar, firstDay, -1, firstDay);
  const Platform::Date horizonEnd = horizon(now, calendar).end();
  const Platform::Date paddedEnd = addingDays(calendar, afterLastDay, 1, afterLastDay);
  // With today 5 March and a 14-day horizon, the read runs from 3 March to 19 March, since that is
  // later than the padded 12 March.
  const Platform::Date fetchEnd = horizonEnd >= paddedEnd ? horizonEnd : paddedEnd;
  return {.displayRange = Platform::DateInterval::fromTo(firstDay, afterLastDay),
          .fetchRange = Platform::DateInterval::fromTo(fetchStart, fetchEnd)};
}

}  // namespace Vorna
