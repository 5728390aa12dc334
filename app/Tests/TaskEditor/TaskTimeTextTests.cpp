/*
 * Checks two time helpers: one turns typed text into zero-padded hours and minutes or the word
 * Invalid, the other puts the time of one date onto the day of another. Both work in the Berlin
 * calendar, whose clock change supplies the gap cases.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/Sources/TaskEditor/TaskTimeText.hpp"
#include "app/Tests/TaskEditor/TaskEditorTestCalendar.hpp"

namespace {

using Vorna::Testing::berlin;
using Vorna::Testing::berlinTime;

TEST(TaskTimeText, TypedTimesNormaliseToHoursAndMinutesOrInvalid) {
  struct Row {
    std::string typed;
    std::string expected;
  };
  // A number without a colon is an hour, so 23 passes while 24 and 930 do not. Spaces, a minus
  // sign and extra zeros fall away, which turns -5 into 05:00.
  const Row rows[] = {
      {"14:30", "14:30"},
      {"9:05", "09:05"},
      {"9", "09:00"},
      {" 7 ", "07:00"},
      {"0", "00:00"},
      {"23", "23:00"},
      {"-5", "05:00"},
      {"007", "07:00"},
      {"24", "Invalid"},
      {"930", "Invalid"},
      {"14h30", "Invalid"},
      {"14.30", "Invalid"},
      {"12:60", "Invalid"},
      {"08:00:00", "Invalid"},
      {"", "Invalid"},
      {"7pm", "Invalid"},  // the letters survive the cleaning and no reading takes them
      {"at 7", "Invalid"},
      {"99999999999999999999", "Invalid"},
      {"\xD9\xA3", "Invalid"},  // an Arabic-Indic three: a digit, but not an ASCII whole number
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    EXPECT_EQ(Vorna::normalizedTimeString(row.typed, berlin()), row.expected);
  }
}

TEST(TaskTimeText, ATimeOfDayMovesOntoAnotherDayKeepingThatDaysSeconds) {
  const auto calendar = berlin();
  struct Row {
    std::string name;
    Platform::Date time;
    Platform::Date day;
    Platform::Date expected;
  };
  // Hour and minute come from time; the date and seconds come from day. On the 23-hour day, adding
  // 9 h 15 min to midnight would give 10:15 instead of 09:15.
  const Row rows[] = {
      {"seconds from the day source", berlinTime(2025, 1, 2, 14, 30, 59), berlinTime(2025, 6, 9, 8, 0, 10),
       berlinTime(2025, 6, 9, 14, 30, 10)},
      // 30 March 2025: Berlin springs forward at 02:00, so the day has 23 hours.
      {"onto the spring-forward day, after the gap", berlinTime(2025, 3, 29, 9, 15), berlinTime(2025, 3, 30, 12),
       berlinTime(2025, 3, 30, 9, 15)},
      {"from the spring-forward day to a normal day", berlinTime(2025, 3, 30, 20, 45), berlinTime(2025, 3, 31, 1),
       berlinTime(2025, 3, 31, 20, 45)},
      {"into the skipped hour moves past the gap", berlinTime(2025, 3, 29, 2, 30), berlinTime(2025, 3, 30, 12),
       berlinTime(2025, 3, 30, 3, 30)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Vorna::combineTimeOfDay(row.time, row.day, calendar), row.expected);
  }
}

}  // namespace
