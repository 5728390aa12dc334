#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/CalendarManager/CalendarManager.hpp"
#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Tests/Data/Calendar/CalendarTestSupport.hpp"
#include "platform/Concurrency/Asio.hpp"

namespace Vorna {
namespace {

using CalendarTesting::calendar;
using CalendarTesting::event;
using ZelCore::AccessRole;

struct CalendarManagerTest : CalendarTesting::CalendarTest {};

// `count` events one hour apart, the first `first` hours after the reference date.
std::vector<ZelCore::Event> hourly(std::size_t count, Platform::Date reference, double first) {
  std::vector<ZelCore::Event> events;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string name = std::to_string(i);
    events.push_back(event("e" + name, "x" + name, reference.addingTimeInterval((first + static_cast<double>(i)) * 3600)));
  }
  return events;
}

TEST_F(CalendarManagerTest, TheSharedListIsCappedNearestTheShownDaysFirst) {
  const Platform::Date reference = pinnedDate;
  struct Row {
    const char* name;
    std::vector<ZelCore::Event> events;
    std::vector<std::string> dropped;
  };
  // 11,000 events around the reference: 5,500 before it and 5,500 after.
  std::vector<ZelCore::Event> around = hourly(11'000, reference, -5'500);
  const std::vector<Row> rows{
      {"at the cap nothing goes", hourly(CalendarManager::maxSharedEvents, reference, -8'000), {}},
      {"the farthest go; at equal distance the later start goes first", around,
       [] {
         // Distances 5,500 h (one event, before) and 5,499 h … 5,490 h on both sides: of the 21
         // farthest, e10 stays and e10990 (as far, but later) goes.
         std::vector<std::string> names;
         for (int i = 0; i < 10; ++i) names.push_back("e" + std::to_string(i));
         for (int i = 10'990; i < 11'000; ++i) names.push_back("e" + std::to_string(i));
         return names;
       }()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Platform::SharedTesting::resetAllKeys();
    Platform::Shared{SharedKeys::displayStartDate}.set(reference.addingTimeInterval(86400));
    Platform::Shared{SharedKeys::displayEndDate}.set(reference);  // the earlier one counts
    Platform::Shared{SharedKeys::allEvents}.set(Platform::IdentifiedArray<ZelCore::Event>(row.events));
    CalendarManager::trimEvents();
    const auto kept = Platform::Shared{SharedKeys::allEvents}.value().elements();
    std::vector<std::string> expected;
    for (const auto& e : row.events) {
      if (std::find(row.dropped.begin(), row.dropped.end(), e.id) == row.dropped.end()) {
        expected.push_back(e.id);
      }
    }
    EXPECT_EQ(CalendarTesting::ids(kept), expected);
  }
}

TEST(CalendarManager, NewEventsGoToTheDefaultCalendarWhenItTakesThem) {
  const Platform::IdentifiedArray<ZelCore::UserCalendar> calendars{
      calendar("birthdays", AccessRole::reader), calendar("home", AccessRole::writer), calendar("work", AccessRole::owner),
      calendar("holidays", AccessRole::freeBusyReader)};
  struct Row {
    const char* name;
    std::optional<std::string> defaultID;
    Platform::IdentifiedArray<ZelCore::UserCalendar> calendars;
    std::optional<std::string> chosen;
  };
  const std::vector<Row> rows{
      {"the default", "work", calendars, "work"},
      {"a read-only default gives the first writable", "birthdays", calendars, "home"},
      {"a missing default gives the first writable", "gone", calendars, "home"},
      {"no default", std::nullopt, calendars, "home"},
      {"none writable", "birthdays",
       {calendar("birthdays", AccessRole::reader), calendar("holidays", AccessRole::freeBusyReader)}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto chosen = CalendarManager::writableCalendar(row.defaultID, row.calendars);
    EXPECT_EQ(chosen ? std::optional(chosen->id) : std::nullopt, row.chosen);
  }
}

}  // namespace
}  // namespace Vorna
