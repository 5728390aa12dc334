#pragma once

// A generated calendar folder like a heavy user's, for the benches of the local calendars: 10,000
// events in 4 calendars over five years (2022-2026), about 6 % of them repeating (weekly with
// COUNT, open weekly and open daily series), some with moved occurrences, a seventh with notes, a
// place and an alarm. Written into a fresh temporary folder, which is removed at the end; it
// points VORNA_HOME there.

#include <stdlib.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <asio/io_context.hpp>
#include <fmt/format.h>

#include "platform/Base/Date.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/CalendarStore/CalendarStore.hpp"

namespace VornaBench {

struct CalendarTree {
  static constexpr int eventCount = 10'000;
  static constexpr int calendarCount = 4;
  static constexpr Platform::Date treeStart = Platform::Date::fromTimeIntervalSince1970(1640995200);  // 2022-01-01 UTC
  static constexpr double fiveYears = 5 * 365.25 * 86400;

  static std::string eventText(int index) {
    const int day = (index * 7919) % 1826;  // spread over five years
    const int hour = 8 + index % 10;
    const auto date = [&](int plusDays) {
      const auto unix = static_cast<time_t>(1640995200 + (day + plusDays) * 86400LL);
      std::tm fields{};
      gmtime_r(&unix, &fields);
      return fmt::format("{:04}{:02}{:02}", fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday);
    };
    std::string body =
        fmt::format("BEGIN:VEVENT\r\nUID:bench-{}\r\nDTSTAMP:20220101T000000Z\r\nSUMMARY:Event {}\r\n", index, index);
    if (index % 25 == 3) {
      body += fmt::format("DTSTART;VALUE=DATE:{}\r\nDTEND;VALUE=DATE:{}\r\n", date(0), date(1));
    } else {
      body += fmt::format("DTSTART;TZID=Europe/Berlin:{}T{:02}0000\r\nDTEND;TZID=Europe/Berlin:{}T{:02}3000\r\n",
                          date(0), hour, date(0), hour);
    }
    if (index % 20 == 0) {
      body += "RRULE:FREQ=WEEKLY;COUNT=52\r\n";
    } else if (index % 100 == 10) {
      body += "RRULE:FREQ=WEEKLY;BYDAY=MO,WE,FR\r\n";
    } else if (index % 200 == 30) {
      body += "RRULE:FREQ=DAILY\r\n";
    }
    if (index % 7 == 0) {
      body += "DESCRIPTION:Some notes about the meeting\\, with a comma\r\nLOCATION:Room 4\r\n"
              "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT10M\r\nDESCRIPTION:Reminder\r\nEND:VALARM\r\n";
    }
    body += "END:VEVENT\r\n";
    if (index % 40 == 0) {  // a moved occurrence of a weekly series
      body += fmt::format("BEGIN:VEVENT\r\nUID:bench-{}\r\nRECURRENCE-ID;TZID=Europe/Berlin:{}T{:02}0000\r\n"
                          "DTSTART;TZID=Europe/Berlin:{}T{:02}0000\r\nDTEND;TZID=Europe/Berlin:{}T{:02}3000\r\n"
                          "SUMMARY:Moved\r\nEND:VEVENT\r\n",
                          index, date(7), hour, date(8), hour, date(8), hour);
    }
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//EN\r\n" + body + "END:VCALENDAR\r\n";
  }

  CalendarTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorna-bench-calendars-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::abort();
    }
    base = pattern;
    setenv("VORNA_HOME", base.c_str(), 1);
    for (int calendar = 0; calendar < calendarCount; ++calendar) {
      std::filesystem::create_directories(base / "calendars" / fmt::format("cal{}", calendar));
    }
    for (int index = 0; index < eventCount; ++index) {
      std::ofstream(base / "calendars" / fmt::format("cal{}", index % calendarCount) / fmt::format("bench-{}.ics", index),
                    std::ios::binary)
          << eventText(index);
    }
  }
  ~CalendarTree() {
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
  }
  CalendarTree(const CalendarTree&) = delete;
  CalendarTree& operator=(const CalendarTree&) = delete;

  Platform::CalendarStore::Options options() const {
    Platform::CalendarStore::Options result;
    result.root = base / "calendars";
    result.historyRoot = base / "history";
    result.watch = false;
    result.currentTimeZone = [] { return *Platform::TimeZone::fromIdentifier("Europe/Berlin"); };
    return result;
  }

  std::filesystem::path base;
  asio::io_context io;
};

}  // namespace VornaBench
