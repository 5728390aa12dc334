/*
 * Works out the days an event covers and where it sits on the hour grid. The day helpers go
 * through the calendar they are given, while the grid helpers read the user's current one.
 * dayInterval first finds the start and end day, then decides whether the end day itself counts.
 */
#include "app/Sources/Data/Calendar/EventUtils/EventDates.hpp"

#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"

namespace Vorna::EventUtils {

namespace {

using GridComponent = Platform::Calendar::Component;

// Falls back to the day itself when the calendar cannot step on.
Platform::Date dayAfter(const Platform::Calendar& calendar, Platform::Date day) {
  return calendar.dateByAdding(GridComponent::day, 1, day).value_or(day);
}

// The hour and minute of the date in the user's calendar, as the grid reads them.
float hourAndMinute(Platform::Date date) {
  const auto calendar = Platform::Calendar::current();
  const float hour = static_cast<float>(calendar.component(GridComponent::hour, date));
  const float minute = static_cast<float>(calendar.component(GridComponent::minute, date));
  return hour + minute / 60.0F;
}

}  // namespace

Platform::Date startOfCivilDay(const Platform::Calendar& calendar, Platform::CivilDate day) {
  Platform::DateComponents components;
  components.year = day.year;
  components.month = day.month;
  components.day = day.day;
  components.hour = 12;  // a time every day has
  const auto noon = calendar.dateFrom(components);
  // Noon leads back to the day's first instant, even where midnight is skipped. If the calendar
  // cannot build noon, the day's anchor is used instead.
  return noon ? calendar.startOfDay(*noon) : calendar.startOfDay(allDayAnchor(day));
}

Platform::Date localStartOfAnchorDay(Platform::Date anchor, const Platform::Calendar& calendar) {
  return startOfCivilDay(calendar, anchorDate(anchor));
}

Platform::Date dayInterval(const ZelCore::Event& event, const Platform::Calendar& calendar,
                           const Platform::TimeZone& timeZone) {
  // Works on a copy, so the caller's calendar keeps its zone.
  Platform::Calendar local = calendar;
  local.setTimeZone(timeZone);
  // A Google all-day event's bounds are noon anchors, whose local day east of UTC+12 is the next
  // one: its days are the anchors' own dates.
  const bool googleAllDay = event.isAllDay && event.source.isGoogle();
  const Platform::Date startDay = googleAllDay ? startOfCivilDay(local, allDayDate(event.startDate, timeZone))
                                               : local.startOfDay(event.startDate);
  const Platform::Date endDay = googleAllDay ? startOfCivilDay(local, allDayDate(event.endDate, timeZone))
                                             : local.startOfDay(event.endDate);
  // Also covers an end before the start, which would otherwise give an empty or backward span.
  if (!(endDay > startDay)) return dayAfter(local, endDay);
  if (event.source.isGoogle()) return endDay;
  const auto parts = local.dateComponents(
      Platform::Calendar::Components{GridComponent::hour, GridComponent::minute, GridComponent::second, GridComponent::nanosecond},
      event.endDate);
  const bool onMidnight = parts.hour.value_or(0) == 0 && parts.minute.value_or(0) == 0 &&
                          parts.second.value_or(0) == 0 && parts.nanosecond.value_or(0) == 0;
  // A local event from Monday 22:00 to Tuesday 00:00 gives Tuesday, as it takes up none of that
  // day; an end at Tuesday 00:30 gives Wednesday.
  return onMidnight ? endDay : dayAfter(local, endDay);
}

// For 09:30 with an inset of 20 and hours 60 high: 10 + 9.5 × 60 - 5 = 575.
double gridOffset(Platform::Date date, double topInset, double hourHeight) {
  return topInset * 0.5 + static_cast<double>(hourAndMinute(date)) * hourHeight - 5;
}

float fractionalHour(Platform::Date date) { return hourAndMinute(date); }

double eventHeight(float hours, double hourHeight) { return static_cast<double>(hours) * hourHeight - 2; }

float durationInHours(Platform::Date start, Platform::Date end) {
  return static_cast<float>(end.timeIntervalSince(start)) / 3600.0F;
}

// In a width of 100, two items get 46 each and a single one 92. A count of 0 is treated like 1, so
// nothing is divided by zero.
double overlapColumnWidth(int count, double width) { return count >= 2 ? width / count - 4 : width - 8; }

}  // namespace Vorna::EventUtils
