#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Base/Date.hpp"

namespace Platform {

enum class RecurrenceFrequency { daily = 0, weekly = 1, monthly = 2, yearly = 3, hourly, minutely, secondly };

// A weekday of a rule, optionally positioned: weekNumber 2 is "the second", -1 "the last", 0 "every".
struct RecurrenceDayOfWeek {
  int dayOfTheWeek = 1;  // 1 = Sunday … 7 = Saturday
  int weekNumber = 0;

  bool operator==(const RecurrenceDayOfWeek&) const = default;
};

// How a series ends: at a date (UNTIL) or after a number of occurrences (COUNT).
struct RecurrenceEnd {
  std::optional<Date> endDate;
  int occurrenceCount = 0;

  bool operator==(const RecurrenceEnd&) const = default;
};

// A repeat rule as the store reads it from an RRULE line.
struct StoreRecurrenceRule {
  RecurrenceFrequency frequency = RecurrenceFrequency::daily;
  int interval = 1;
  std::optional<RecurrenceEnd> recurrenceEnd;
  std::vector<RecurrenceDayOfWeek> daysOfTheWeek;
  std::vector<int> daysOfTheMonth, monthsOfTheYear, weeksOfTheYear, daysOfTheYear, setPositions;
  std::string rrule;  // the line as read, for lossless mends later

  bool operator==(const StoreRecurrenceRule&) const = default;
};

}  // namespace Platform
