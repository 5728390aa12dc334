/*
 * Covers the weekly morning overview in two halves: the plan, computed from a date and a calendar,
 * and the switch that withdraws pending overviews. Plan tests pass in local dates, time zones and,
 * where needed, the random draw, so their results are fixed. Switch tests change a shared setting,
 * let the loop run and then read what the notification centre still holds. The observer's
 * subscription has to be alive while the setting changes.
 */
#include <string>
#include <vector>

// Before any Qt header: Qt defines `emit` as a macro, and asio has a member of that name.
#include "platform/Concurrency/Asio.hpp"
// clang-format off
#include <gmock/gmock.h>
// clang-format on

#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Notifications/MorningOverviewSwitch.hpp"
#include "app/Sources/Notifications/NotificationManager.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "app/Sources/Notifications/RetentionNotificationKeys.hpp"
#include "app/Sources/Notifications/RetentionNotificationManager.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/DateComponents.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Notifications/RecordingNotificationPresenter.hpp"
#include "platform/Notifications/UserNotificationCenter.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace Vorna {
namespace {

using Platform::Date;
namespace R = RetentionNotificationManager;

// The zone must be a known identifier, because the lookup's result is dereferenced unchecked. The
// fixed locale keeps the machine's own settings out of the results.
Platform::Calendar calendarIn(const char* zone) {
  return Platform::Calendar(*Platform::TimeZone::fromIdentifier(zone),
                            Platform::Locale::enUSPOSIX());
}

// Builds the date in the calendar's own zone, so hour 10 means 10:00 on the wall clock there.
// Minutes are left unset.
Date local(const Platform::Calendar& calendar, int year, int month, int day, int hour) {
  Platform::DateComponents parts;
  parts.year = year;
  parts.month = month;
  parts.day = day;
  parts.hour = hour;
  return *calendar.dateFrom(parts);
}

// Weekdays count from Sunday = 1, and the plan is ordered by weekday, not by date. Each slot holds
// that weekday's next 09:00. The marked days are tomorrow and the day after, even when today's
// 09:00 is still ahead.
TEST(RetentionNotificationManagerTests, PlanHasOneNineOClockPerWeekdayAndMarksTheNextTwoDays) {
  struct Case {
    const char* name;
    const char* zone;
    int month, day, hour;
    std::vector<int> personalised;  // weekdays
    std::vector<int> dayOfMonth;    // of each weekday's date, Sunday first
  };
  // On Monday 9 March at 08:00, Monday's slot is still today (9), Sunday's is the 15th, and
  // Tuesday and Wednesday (3, 4) are marked. On Saturday the 14th at 10:00 today's slot has
  // passed, so Saturday moves to the 21st.
  const std::vector<Case> cases = {
      {"08:00 on a Monday", "UTC", 3, 9, 8, {3, 4}, {15, 9, 10, 11, 12, 13, 14}},
      {"10:00 on a Saturday", "UTC", 3, 14, 10, {1, 2}, {15, 16, 17, 18, 19, 20, 21}},
      {"the spring change in Berlin", "Europe/Berlin", 3, 28, 10, {1, 2}, {29, 30, 31, 1, 2, 3, 4}},
      {"the autumn change in Berlin",
       "Europe/Berlin",
       10,
       24,
       10,
       {1, 2},
       {25, 26, 27, 28, 29, 30, 31}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const auto calendar = calendarIn(row.zone);
    const auto plan =
        R::morningOverviewPlan(local(calendar, 2026, row.month, row.day, row.hour), calendar);
    ASSERT_EQ(plan.size(), 7U);
    std::vector<int> personalised;
    for (int i = 0; i < 7; ++i) {
      const auto& item = plan[static_cast<std::size_t>(i)];
      EXPECT_EQ(item.weekday, i + 1);
      EXPECT_EQ(item.identifier, "morningOverview_" + std::to_string(i + 1));
      EXPECT_EQ(calendar.component(Platform::Calendar::Component::weekday, item.date), i + 1);
      // Read in the row's zone. Across the spring change, adding 24 hours to Saturday 09:00 in
      // Berlin would land on 10:00 on Sunday, so the plan has to step by calendar day.
      EXPECT_EQ(calendar.component(Platform::Calendar::Component::hour, item.date), 9);
      EXPECT_EQ(calendar.component(Platform::Calendar::Component::minute, item.date), 0);
      EXPECT_EQ(calendar.component(Platform::Calendar::Component::day, item.date),
                row.dayOfMonth[static_cast<std::size_t>(i)]);
      // Gathered in plan order, which is why the expected weekdays are ascending.
      if (item.shouldAttemptPersonalization)
        personalised.push_back(item.weekday);
    }
    EXPECT_EQ(personalised, row.personalised);
  }
}

TEST(RetentionNotificationManagerTests, FallbackTextsAreDrawnFromTheirListsEachOnItsOwn) {
  const auto calendar = calendarIn("UTC");
  const Date monday = local(calendar, 2026, 3, 9, 8);
  std::vector<std::size_t> asked;
  // Replaces the random draw with "the last entry" and records the size of the list asked about.
  // An index must stay below count, so count - 1 is also the upper limit.
  const auto plan = R::morningOverviewPlan(monday, calendar, [&asked](std::size_t count) {
    asked.push_back(count);
    return count - 1;
  });
  // Seven days with two draws each. The title's list of 5 is asked about first, then the body's
  // list of 4, so the two texts are not tied to one index.
  EXPECT_EQ(asked.size(), 14U);
  EXPECT_EQ(asked[0], 5U);
  EXPECT_EQ(asked[1], 4U);
  EXPECT_EQ(plan[0].fallbackTitle, "Let's review your day");
  EXPECT_EQ(plan[0].fallbackBody, "Get your day started with a review of your tasks and events.");
  // The system's draw stays within the lists, and a second plan keeps the dates.
  const auto again = R::morningOverviewPlan(monday, calendar);
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(again[i].date, plan[i].date);
    EXPECT_THAT(R::morningTitles(), ::testing::Contains(again[i].fallbackTitle));
    EXPECT_THAT(R::morningBodies(), ::testing::Contains(again[i].fallbackBody));
  }
}

// Reads the settings before anything has been written in the temporary home, so these are the
// keys' defaults.
TEST(RetentionNotificationManagerTests, AFreshInstallationHasTheOverviewOnAndTheOthersOff) {
  Platform::SharedTesting::TemporaryHome home;
  EXPECT_TRUE(Platform::Shared(SharedKeys::morningOverview).value());
  EXPECT_FALSE(Platform::Shared(RetentionNotificationKeys::streakNotifications).value());
  EXPECT_FALSE(Platform::Shared(RetentionNotificationKeys::loginNotification).value());
}

// Puts a manager with its own centre into the process-wide values and fills that centre with
// requests.
class MorningOverviewSwitchTest : public Platform::FeatureTest {
 protected:
  MorningOverviewSwitchTest() {
    Platform::UserNotificationCenterConfiguration configuration;
    configuration.presenter = std::make_shared<Platform::RecordingNotificationPresenter>();
    configuration.clock = clock;
    center = Platform::UserNotificationCenter::make(std::move(configuration));
    // Starts from the current defaults and replaces the manager alone, so the other dependencies
    // stay as they were set up.
    auto values = Platform::DependencyValues::processDefault();
    values.set<NotificationManagerProvider>(NotificationManager::make(center));
    Platform::DependencyValues::setProcessDefault(values);
    // Three of the week's seven identifiers, so withdrawal also has to cope with days that are not
    // pending. The task's request is there to show that unrelated ones survive.
    for (const char* id :
         {"morningOverview_1", "morningOverview_4", "morningOverview_7", "task-1"}) {
      Platform::NotificationRequest request;
      request.identifier = id;
      request.trigger = Platform::CalendarNotificationTrigger::matching(
          Date(900'000'000), Platform::Calendar::current());
      center->add(std::move(request));
    }
  }

  // Sorted, so the comparisons do not depend on the order in which the centre lists its requests.
  std::vector<std::string> pending() const {
    std::vector<std::string> ids;
    for (const auto& request : center->pendingNotificationRequests())
      ids.push_back(request.identifier);
    std::ranges::sort(ids);
    return ids;
  }

  std::shared_ptr<Platform::UserNotificationCenter> center;
};

TEST_F(MorningOverviewSwitchTest, SwitchingOffWithdrawsTheWeeksOverviewsAndOnSchedulesNothing) {
  // Held in a variable for the whole test; a discarded result would be destroyed at the end of
  // this statement.
  const auto subscription = observeMorningOverviewSwitch();
  // On is already the default, and setting it again must leave all four requests alone.
  Platform::Shared(SharedKeys::morningOverview).set(true);
  loop.runUntilIdle();
  EXPECT_EQ(pending().size(), 4U);
  Platform::Shared(SharedKeys::morningOverview).set(false);
  loop.runUntilIdle();
  EXPECT_EQ(pending(), (std::vector<std::string>{"task-1"}));
  // The withdrawn overviews do not come back: switching on leaves scheduling to other code.
  Platform::Shared(SharedKeys::morningOverview).set(true);
  loop.runUntilIdle();
  EXPECT_EQ(pending(), (std::vector<std::string>{"task-1"}));
}

}  // namespace
}  // namespace Vorna
