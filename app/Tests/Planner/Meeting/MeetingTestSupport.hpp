/*
 * Turns plain wall-clock numbers into dates through one fixed calendar, so that results do not
 * depend on the machine's own time zone, and fills in only the event fields the tests need.
 */
#pragma once

// Berlin dates and small events for the meeting tests.

#include <string>

#include "core/Sources/Models/Event.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/DateComponents.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"

namespace Vorna::MeetingTesting {

inline Platform::Calendar berlin() {
  return Platform::Calendar(*Platform::TimeZone::fromIdentifier("Europe/Berlin"), Platform::Locale("en_US"));
}

inline Platform::Date at(int year, int month, int day, int hour = 0, int minute = 0) {
  Platform::DateComponents c;
  c.year = year;
  c.month = month;
  c.day = day;
  c.hour = hour;
  c.minute = minute;
  c.second = 0;
  // Dereferenced unchecked, so callers must pass fields the calendar can resolve.
  return *berlin().dateFrom(c);
}

inline ZelCore::Event event(std::string id, Platform::Date start, Platform::Date end, bool allDay = false,
                            ZelCore::EventType type = ZelCore::EventType::defaultEvent) {
  ZelCore::Event e;
  // Copy first, move second: swapped, e.id would read a moved-from string.
  e.id = id;
  e.eventID = std::move(id);
  e.startDate = start;
  e.endDate = end;
  e.isAllDay = allDay;
  e.type = type;
  return e;
}

}  // namespace Vorna::MeetingTesting
