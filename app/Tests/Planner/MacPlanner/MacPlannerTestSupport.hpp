#pragma once

// Dates, zones and records of the week grid's tests: a calendar in a named zone, wall-clock
// instants in it, and timed records built field by field.

#include <string>

#include "app/Sources/Planner/MacPlanner/CalendarEvent.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/DateComponents.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Base/UUID.hpp"

namespace Vorna::Testing {

inline Platform::TimeZone zone(const char* identifier) { return *Platform::TimeZone::fromIdentifier(identifier); }
inline Platform::Calendar calendarIn(const char* identifier) {
  return Platform::Calendar(zone(identifier), Platform::Locale("en_US"));
}
inline Platform::Date wallTime(const Platform::Calendar& calendar, int year, int month, int day, int hour = 0,
                               int minute = 0, int second = 0) {
  Platform::DateComponents c;
  c.year = year;
  c.month = month;
  c.day = day;
  c.hour = hour;
  c.minute = minute;
  c.second = second;
  return *calendar.dateFrom(c);
}
// A fixed id whose text sorts by `n`.
inline Platform::UUID idNumber(int n) {
  Platform::UUID::Bytes bytes{};
  bytes[15] = static_cast<std::uint8_t>(n);
  bytes[14] = static_cast<std::uint8_t>(n >> 8);
  return Platform::UUID(bytes);
}
inline CalendarEvent timed(int id, std::string title, Platform::Date start, Platform::Date end) {
  CalendarEvent e;
  e.id = idNumber(id);
  e.title = std::move(title);
  e.start = start;
  e.end = end;
  return e;
}

}  // namespace Vorna::Testing
