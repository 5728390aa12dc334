/*
 * Turns Berlin wall-clock fields into dates through one fixed calendar, so expected times do not
 * depend on the machine's zone.
 */
#pragma once

// Berlin wall-clock dates in English for the task editor's tests.

#include "platform/Base/Calendar.hpp"
#include "platform/Base/DateComponents.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"

namespace Vorna::Testing {

inline Platform::Calendar berlin() {
  return Platform::Calendar(*Platform::TimeZone::fromIdentifier("Europe/Berlin"), Platform::Locale("en_US"));
}

// berlinTime(2025, 3, 29, 10) is 09:00 UTC, as Berlin is still on winter time that day.
inline Platform::Date berlinTime(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
  Platform::DateComponents c;
  c.year = year;
  c.month = month;
  c.day = day;
  c.hour = hour;
  c.minute = minute;
  c.second = second;
  return *berlin().dateFrom(c);
}

}  // namespace Vorna::Testing
