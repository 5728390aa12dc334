/*
 * Drives the notification manager from both ends: a tap's payload must end as a chat message, a
 * selection or a logged error, and a scheduled request must come out of a recording presenter when
 * its time arrives. A hand-moved clock supplies the time to the dependency values and to the
 * notification centre, so both agree on what "now" is. Results are read back from shared keys and
 * the log, because handling a response returns nothing the tests look at. Work runs on the test
 * loop, which must be drained before those results are checked.
 */
#include <gtest/gtest.h>

#include "platform/Concurrency/Asio.hpp"

#include <memory>

#include "app/Sources/Data/AlarmManager/TaskAlarmSchedulerProvider.hpp"
#include "app/Sources/Data/Models/AssistantKeys.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Notifications/NotificationManager.hpp"
#include "app/Sources/Utils/ShowMainWindowKey.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/Notifications/RecordingNotificationPresenter.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace Vorna {
namespace {

using Platform::Json;

const Platform::Date moment(750'000'000.0);

// Wires a manager to a real notification centre whose presenter and clock belong to the test.
class NotificationManagerTest : public ::testing::Test {
 protected:
  // The generators go into the values before the scope opens, and the manager is made while that
  // scope is active. What it resolves during construction therefore comes from the test's values.
  NotificationManagerTest() {
    // Time is the fixed moment plus whatever the test clock has been advanced by: after 90 s it
    // reads moment + 90 s. The closure holds this, so the fixture has to outlive its users.
    values.set<Platform::DateKey>(Platform::DateGenerator([this] {
      return moment.addingTimeInterval(std::chrono::duration<double>(clock->now().time_since_epoch()).count());
    }));
    values.set<Platform::UUIDKey>(Platform::UUIDGenerator::incrementing());
    Platform::DependencyScope scope{values};
    Platform::UserNotificationCenterConfiguration configuration;
    configuration.presenter = presenter;
    // The centre gets its own copy of the same formula; if the two differed, a trigger could be
    // due at a time the manager does not consider reached.
    configuration.now = [this] { return moment.addingTimeInterval(std::chrono::duration<double>(clock->now().time_since_epoch()).count()); };
    configuration.clock = clock;
    manager = NotificationManager::make(Platform::UserNotificationCenter::make(std::move(configuration)));
  }

  Platform::Notification tapped(Json userInfo, std::string title = "Title") {
    Platform::NotificationRequest request;
    request.identifier = "n1";
    request.content.title = std::move(title);
    request.content.userInfo = std::move(userInfo);
    return {moment, request};
  }

  // Plays a default click and waits for its handler to finish, so the shared keys can be read as
  // soon as this returns.
  void route(Json userInfo, std::string title = "Title") {
    Platform::DependencyScope scope{values};
    loop.runToCompletion(manager->handleResponse({tapped(std::move(userInfo), std::move(title)), "default"}));
  }

  // Declared first, so it is set up before the other members and torn down after them.
  Platform::SharedTesting::TemporaryHome home;
  Platform::TestMainLoop loop;
  std::shared_ptr<Platform::TestClock> clock = std::make_shared<Platform::TestClock>();
  std::shared_ptr<Platform::RecordingNotificationPresenter> presenter =
      std::make_shared<Platform::RecordingNotificationPresenter>();
  Platform::DependencyValues values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::test);
  std::shared_ptr<NotificationManager> manager;
};

// The two ids differ in purpose: payloads are matched on eventID, while the selection stores id.
ZelCore::Event event(std::string id, std::string eventID) {
  ZelCore::Event made;
  made.id = std::move(id);
  made.eventID = std::move(eventID);
  return made;
}

// The table pins the order of precedence: an aiNotification that is boolean true wins, then a
// string eventID, then taskID. A string eventID that matches nothing ends the routing with an
// error; the valid T1 beside it is not tried. An eventID of the wrong type counts as absent, so 7
// with T1 selects T1.
TEST_F(NotificationManagerTest, RoutesATapByItsPayload) {
  struct Case {
    const char* name;
    Json payload;
    std::optional<std::string> chatText;   // the message appended to the thread
    std::vector<std::string> selectedEvents;
    std::optional<std::string> selectedTask;
    std::string logged;                    // the error logged, if any
  };
  // A missing message falls back to the notification's title, but an empty one is kept: the first
  // row yields "Title", the second "".
  const std::vector<Case> cases{
      {"assistant without message", {{"aiNotification", true}}, "Title", {}, std::nullopt, ""},
      {"assistant with empty message", {{"aiNotification", true}, {"message", ""}}, "", {}, std::nullopt, ""},
      {"assistant false, event", {{"aiNotification", false}, {"eventID", "E1"}}, std::nullopt, {"a"}, std::nullopt, ""},
      {"assistant as text, event", {{"aiNotification", "true"}, {"eventID", "E1"}}, std::nullopt, {"a"}, std::nullopt, ""},
      {"missing event before task", {{"eventID", "E9"}, {"taskID", "T1"}}, std::nullopt, {}, std::nullopt,
       "Notification referenced a missing event ID <private>"},
      {"event id not a string", {{"eventID", 7}, {"taskID", "T1"}}, std::nullopt, {}, "T1", ""},
      {"no routing key", {{"aiMorningOverview", true}}, std::nullopt, {}, std::nullopt,
       "Notification response arrived without an event ID or task ID payload"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    Platform::SharedTesting::resetAllKeys();
    // The thread is a file, so it outlives a reset of the keys: start each case from an empty one.
    Platform::Shared{SharedKeys::aiChatThread}.set(Vorna::AIChatThread::empty());
    // Events a and b share E1, and the expected selection is just a: the first match is taken, not
    // every match.
    Platform::Shared{SharedKeys::allEvents}.set(
        Platform::IdentifiedArray<ZelCore::Event>({event("a", "E1"), event("b", "E1"), event("c", "E2")}));
    // Created anew per case, so an error logged by one row cannot be counted in the next.
    Platform::LogRecorder log;
    route(testCase.payload);

    const auto thread = Platform::Shared{SharedKeys::aiChatThread}.value();
    if (testCase.chatText) {
      // Stops the test here on a mismatch, since the lines below index the first message.
      ASSERT_EQ(thread.messages.size(), 1u);
      EXPECT_EQ(thread.messages[0].text, *testCase.chatText);
      EXPECT_FALSE(thread.messages[0].isFromUser);
      EXPECT_EQ(thread.messages[0].origin, MessageOrigin::followUp);
      // The clock is not advanced in this test, so the message carries exactly the fixed moment.
      EXPECT_EQ(thread.messages[0].date, moment);
      EXPECT_EQ(thread.updatedAt, moment);
    } else {
      EXPECT_TRUE(thread.messages.empty());
    }
    EXPECT_EQ(Platform::Shared{SharedKeys::selectedEvents}.value(), testCase.selectedEvents);
    EXPECT_EQ(Platform::Shared{SharedKeys::selectedTask}.value(), testCase.selectedTask);
    std::vector<std::string> errors;
    // Other log levels are left out of the comparison, so a row with no expected error may still
    // log at a lower level.
    for (const auto& entry : log.entries("Notifications")) {
      if (entry.level == Platform::LogLevel::error) errors.push_back(entry.message);
    }
    EXPECT_EQ(errors, testCase.logged.empty() ? std::vector<std::string>{} : std::vector<std::string>{testCase.logged});
  }
}

TEST_F(NotificationManagerTest, ScheduledNotificationIsDeliveredAndItsClickSelectsTheTaskInTheWindowShownAgain) {
  int windowShown = 0;
  // Replaced before the scope below opens, so the click is counted here.
  values.set<ShowMainWindowKey>([&windowShown] { ++windowShown; });
  Platform::DependencyScope scope{values};
  manager->scheduleNotification("T1", "Buy milk", std::nullopt, moment.addingTimeInterval(90), Json{{"taskID", "T1"}},
                                Platform::NotificationInterruptionLevel::timeSensitive);
  // The request waits in the centre first. The absent body must have become an empty string, and
  // the date a calendar trigger.
  const auto pending = manager->center()->pendingNotificationRequests();
  ASSERT_EQ(pending.size(), 1u);
  const auto& content = pending[0].content;
  EXPECT_EQ(content.body, "");
  EXPECT_EQ(content.badge, 1);
  EXPECT_EQ(content.sound, Platform::NotificationSound::defaultSound());
  EXPECT_TRUE(std::holds_alternative<Platform::CalendarNotificationTrigger>(*pending[0].trigger));

  // Exactly the 90 s asked for: the notification is due on the boundary itself.
  loop.advance(*clock, std::chrono::seconds(90));
  ASSERT_EQ(presenter->shown().size(), 1u);
  EXPECT_TRUE(presenter->shown()[0].playSound);
  EXPECT_EQ(presenter->shown()[0].content.interruptionLevel, Platform::NotificationInterruptionLevel::timeSensitive);

  // Delivery alone must not bring up the window; that is the click's effect.
  EXPECT_EQ(windowShown, 0);
  ASSERT_TRUE(presenter->click("T1"));
  // The click's handling is queued on the loop, so the selection is not to be expected before it
  // is idle.
  loop.runUntilIdle();
  EXPECT_EQ(Platform::Shared{SharedKeys::selectedTask}.value(), "T1");
  EXPECT_EQ(windowShown, 1);

  // A refused request is logged by the manager.
  Platform::LogRecorder log;
  // The identifier is empty, while the date is still 510 s ahead of the clock (600 − 90), so
  // lateness is not what gets it refused. The call returns normally and the log is where the
  // failure shows.
  manager->scheduleNotification("", "Nothing", std::nullopt, moment.addingTimeInterval(600), Json::object(),
                                Platform::NotificationInterruptionLevel::active);
  ASSERT_EQ(log.entries("Notifications").size(), 1u);
  EXPECT_EQ(log.entries("Notifications")[0].message, "Failed to schedule notification <private>: <private>");
}

TEST_F(NotificationManagerTest, AuthorisationAndTheAlarmScheduler) {
  EXPECT_FALSE(loop.runToCompletion(manager->isAuthorized()));
  // Permission is requested on the centre and then seen through the manager, which shows that the
  // manager asks the centre for the current state.
  EXPECT_TRUE(loop.runToCompletion(manager->center()->requestAuthorization({true, true, true})));
  EXPECT_TRUE(loop.runToCompletion(manager->isAuthorized()));

  const auto alarms = TaskAlarmSchedulerProvider::testValue();
  // The test scheduler reports that no alarm was set, and cancelling one that was not scheduled
  // must still complete.
  EXPECT_FALSE(loop.runToCompletion(alarms->scheduleAlarm(ZelCore::TaskDo{}, moment)));
  loop.runToCompletion(alarms->cancelAlarm("T1"));
}

}  // namespace
}  // namespace Vorna
