/*
 * Both functions turn a Date into iCalendar text: utcText through UTC, dateText through the given
 * calendar, so near midnight the two can name different days for the same instant.
 */
#pragma once

// How the fixtures' calendar files write an instant ("20260329T073000Z") and a day of `calendar`
// ("20260329").

#include <cmath>
#include <ctime>
#include <string>

#include <fmt/format.h>

#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/DateComponents.hpp"

namespace Vorna::Tools {

inline std::string utcText(Platform::Date date) {
  // Floor, not truncation, keeps fractions before 1970 in their own second: -0.5 becomes -1, not
  // 0.
  const auto seconds = static_cast<std::time_t>(std::floor(date.timeIntervalSince1970()));
  std::tm fields{};
  gmtime_r(&seconds, &fields);
  return fmt::format("{:04}{:02}{:02}T{:02}{:02}{:02}Z", fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
                     fields.tm_hour, fields.tm_min, fields.tm_sec);
}

inline std::string dateText(const Platform::Calendar& calendar, Platform::Date date) {
  const auto parts = calendar.dateComponents(
      {Platform::CalendarComponent::year, Platform::CalendarComponent::month, Platform::CalendarComponent::day}, date);
  // A part the calendar leaves out falls back, at worst to 20000101.
  return fmt::format("{:04}{:02}{:02}", parts.year.value_or(2000), parts.month.value_or(1), parts.day.value_or(1));
}

}  // namespace Vorna::Tools
