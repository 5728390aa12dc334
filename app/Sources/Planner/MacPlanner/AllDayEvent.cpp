#include "app/Sources/Planner/MacPlanner/AllDayEvent.hpp"

#include "app/Sources/Data/Calendar/EventUtils/EventDates.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "core/Sources/Models/Event.hpp"
#include "platform/Base/Calendar.hpp"

namespace Vorna {

namespace {

// The first instant of the day in the zone (its midnight, or the first time after a skipped one).
Platform::Date localStart(Platform::CivilDate day, const Platform::Calendar& calendar, Platform::Date fallback) {
  Platform::DateComponents parts;
  parts.year = static_cast<int>(day.year);
  parts.month = day.month;
  parts.day = day.day;
  const auto date = calendar.dateFrom(parts);
  return date ? calendar.startOfDay(*date) : fallback;
}

}  // namespace

AllDayEvent AllDayEvent::fromEvent(Platform::UUID id, const ZelCore::Event& event, const Platform::TimeZone& timeZone) {
  AllDayEvent record;
  record.id = id;
  record.title = event.title;
  record.start = event.startDate;
  record.end = event.endDate;
  record.color = ZelCore::Color::fromPlatformHex(event.color);
  record.isBirthday = event.type == ZelCore::EventType::birthday;
  if (!event.isAllDay) return record;
  const Platform::Calendar calendar(timeZone, Platform::Locale::enUSPOSIX());
  if (event.source.isGoogle()) {
    record.start = localStart(EventUtils::allDayDate(event.startDate, timeZone), calendar, event.startDate);
    record.end = localStart(EventUtils::allDayDate(event.endDate, timeZone), calendar, event.endDate);
  } else {
    // The local store ends an all-day event one second before the day after it; the strip's
    // packing counts the day holding `end` as the first day after, so the record ends at the start
    // of that day (an end already on a midnight stays).
    record.end = EventUtils::dayInterval(event, calendar, timeZone);
  }
  return record;
}

}  // namespace Vorna
