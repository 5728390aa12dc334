#pragma once

#include <string_view>

#include "platform/Base/Date.hpp"

namespace Platform {

class GoogleTestServer;

// A sample world for the fake Google service, around `now`: an account with its primary, a
// writable, a read-only and a holiday calendar (the last with "#" and "@" in its id), about 300
// events from a month back to two months ahead (timed, all-day, multi-day, a weekly series with a
// moved and a deleted instance, focus time, out of office, working location, a birthday, a meeting
// link, a linked meeting two minutes after `now`, one with 30 attendees), contacts with and
// without names or photos, and colleagues whose calendars are shared as reader, as free/busy and
// not at all.
struct GoogleTestSample {
  static constexpr std::string_view account = "sam.sample@example.com";
  static constexpr std::string_view workCalendar = "work.sample@group.calendar.example";
  static constexpr std::string_view teamCalendar = "team.sample@group.calendar.example";
  static constexpr std::string_view holidayCalendar = "en.sample#holiday@group.v.calendar.example";
  static constexpr std::string_view readerColleague = "reader.colleague@example.com";
  static constexpr std::string_view freeBusyColleague = "busy.colleague@example.com";
  static constexpr std::string_view privateColleague = "private.colleague@example.com";

  // Adds the accounts not seeded yet (an account already there keeps its own settings) and
  // everything they hold.
  static void seed(GoogleTestServer& server, Date now);
};

}  // namespace Platform
