/*
 * Converts between instants and calendar dates by counting whole days of 86400 seconds from 1970,
 * and collects the ids of visible calendars. The date functions meet in dayOf, which reads a UTC
 * day; localDate shifts the instant by the zone's offset first.
 */
#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"

#include <cmath>

#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna::EventUtils {

namespace {

constexpr double secondsPerDay = 86400;
constexpr double noon = 43200;

Platform::CivilDate dayOf(double unixSeconds) {
  // floor rather than a bare cast, which rounds toward zero: -1 second belongs to day -1, 31
  // December 1969, not to day 0.
  return Platform::civilFromDays(static_cast<long long>(std::floor(unixSeconds / secondsPerDay)));
}

}  // namespace

Platform::Date allDayAnchor(Platform::CivilDate day) {
  const auto days = Platform::daysFromCivil(day.year, day.month, day.day);
  return Platform::Date::fromTimeIntervalSince1970(static_cast<double>(days) * secondsPerDay + noon);
}

Platform::CivilDate allDayDate(Platform::Date instant, const Platform::TimeZone& zone) {
  const double seconds = instant.timeIntervalSince1970();
  // Subtracting the floored days keeps the remainder from 0 to below 86400 before 1970 too: -43200
  // gives 43200, which is noon.
  const double intoDay = seconds - std::floor(seconds / secondsPerDay) * secondsPerDay;
  if (intoDay == noon) return anchorDate(instant);
  return localDate(instant, zone);
}

Platform::CivilDate anchorDate(Platform::Date anchor) { return dayOf(anchor.timeIntervalSince1970()); }

Platform::CivilDate localDate(Platform::Date instant, const Platform::TimeZone& zone) {
  const double seconds = instant.timeIntervalSince1970();
  // The offset is the one in force at this instant. 93600 is 02:00 UTC on 2 January 1970; with an
  // offset of -18000 it becomes 75600, so 1 January.
  return dayOf(seconds + zone.secondsFromGMT(instant));
}

Platform::Date anchorOfLocalDay(Platform::Date instant, const Platform::TimeZone& zone) {
  return allDayAnchor(localDate(instant, zone));
}

std::set<std::string> visibleCalendarIDs() {
  std::set<std::string> ids;
  for (const auto& calendar : Platform::Shared{SharedKeys::allCalendars}.value()) {
    if (calendar.isVisible) ids.insert(calendar.id);
  }
  return ids;
}

}  // namespace Vorna::EventUtils
