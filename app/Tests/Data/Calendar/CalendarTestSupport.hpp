#pragma once

// What the calendar core's tests share: a feature-test fixture whose `date` moves with its
// TestClock, and small event and calendar builders.

#include <chrono>
#include <string>
#include <vector>

#include "core/Sources/Models/Event.hpp"
#include "core/Sources/Models/GoogleEventKey.hpp"
#include "core/Sources/Models/UserCalendar.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Feature/FeatureTest.hpp"

namespace Vorna::CalendarTesting {

// The fixture: `now()` is the pinned date plus the time the clock was advanced.
class CalendarTest : public Platform::FeatureTest {
 protected:
  CalendarTest() {
    auto values = Platform::DependencyValues::processDefault();
    values.set<Platform::DateKey>(Platform::DateGenerator([clock = clock] { return nowOn(*clock); }));
    Platform::DependencyValues::setProcessDefault(values);
  }

  static Platform::Date nowOn(const Platform::TestClock& testClock) {
    return pinnedDate.addingTimeInterval(std::chrono::duration<double>(testClock.now().time_since_epoch()).count());
  }
  Platform::Date now() const { return nowOn(*clock); }
  void advance(double seconds) { loop.advance(*clock, std::chrono::duration_cast<Platform::Duration>(std::chrono::duration<double>(seconds))); }
};

inline Platform::Calendar calendarIn(const char* zone) {
  return Platform::Calendar(*Platform::TimeZone::fromIdentifier(zone), Platform::Locale("en_US"));
}

// A wall-clock time in the calendar's zone.
inline Platform::Date wallTime(const Platform::Calendar& calendar, int year, int month, int day, int hour = 0,
                               int minute = 0) {
  Platform::DateComponents components;
  components.year = year;
  components.month = month;
  components.day = day;
  components.hour = hour;
  components.minute = minute;
  components.second = 0;
  return *calendar.dateFrom(components);
}

inline Platform::Date utc(int year, int month, int day, int hour = 0, int minute = 0) {
  return wallTime(Platform::Calendar::gregorianUTC(), year, month, day, hour, minute);
}

// A timed event of the local store from `start` for `hours`.
inline ZelCore::Event event(std::string id, std::string eventID, Platform::Date start, double hours = 1) {
  ZelCore::Event made;
  made.id = std::move(id);
  made.eventID = std::move(eventID);
  made.calendarID = "personal";
  made.source = ZelCore::CalendarSource::appleCalendar();
  made.startDate = start;
  made.endDate = start.addingTimeInterval(hours * 3600);
  return made;
}

// The events' ids as their providers know them: a Google event's key without its account's scope.
inline std::vector<std::string> ids(const std::vector<ZelCore::Event>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(ZelCore::googleEventID(e));
  return out;
}

// The events' keys ("id"), a Google event's scoped by its account.
inline std::vector<std::string> keys(const std::vector<ZelCore::Event>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(e.id);
  return out;
}

inline ZelCore::UserCalendar calendar(std::string id, ZelCore::AccessRole role = ZelCore::AccessRole::owner,
                                      ZelCore::CalendarSource source = ZelCore::CalendarSource::appleCalendar()) {
  return ZelCore::UserCalendar(role, "3366FF", id, id, std::move(source));
}

}  // namespace Vorna::CalendarTesting
