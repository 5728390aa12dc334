/*
 * Runs a UserNotificationCenter against a test clock, a test main loop, a recording presenter and
 * a recording delegate, so that hours pass without waiting. The fixture composes the wall-clock
 * date from a fixed start, the test clock and a shift that stands for time spent not running.
 * Tests add requests, advance the clock or restart the center on the same pending file, and then
 * compare what the presenter showed, what the delegate was told and what is still pending.
 * Creating a center runs the loop until idle, so its startup work is finished before a test goes
 * on.
 */
#include <gtest/gtest.h>

#include "platform/Concurrency/Asio.hpp"

#include <filesystem>
#include <memory>

#include "platform/Base/AppPaths.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/Notifications/RecordingNotificationPresenter.hpp"
#include "platform/Notifications/UserNotificationCenter.hpp"

namespace Platform {
namespace {

using namespace std::chrono_literals;

// In seconds, the unit of the interval triggers and of the fixture's advance and restart.
constexpr double hour = 3600;

// Keeps a copy of what it is given and completes at once, so a delivery never waits on the
// delegate. The answer to willPresent is the options field, with its four flags set.
class RecordingDelegate final : public UserNotificationCenterDelegate {
 public:
  void willPresent(const Notification& notification,
                   std::function<void(NotificationPresentationOptions)> completion) override {
    presented.push_back(notification);
    completion(options);
  }
  void didReceive(const NotificationResponse& response, std::function<void()> completion) override {
    responses.push_back(response);
    completion();
  }
  NotificationPresentationOptions options{true, true, true, true};
  std::vector<Notification> presented;
  std::vector<NotificationResponse> responses;
};

Calendar berlin() { return Calendar(*TimeZone::fromIdentifier("Europe/Berlin"), Locale::enUSPOSIX()); }

// Read in Berlin's own time zone, whatever the process default is. The result is dereferenced, so
// the components have to name a date the calendar can give.
Date berlinDate(int year, int month, int day, int hourOfDay, int minute = 0) {
  DateComponents components;
  components.year = year;
  components.month = month;
  components.day = day;
  components.hour = hourOfDay;
  components.minute = minute;
  return *berlin().dateFrom(components);
}

// Fills in enough content for a test to recognise the request later: the identifier comes back as
// taskID in the user info. An empty trigger means delivery at once.
NotificationRequest request(std::string identifier, std::optional<NotificationTrigger> trigger,
                            std::string title = "Title") {
  NotificationRequest made;
  made.identifier = std::move(identifier);
  made.content.title = std::move(title);
  made.content.sound = NotificationSound::defaultSound();
  made.content.badge = 1;
  // Taken from the new request, since the parameter has been moved from by now.
  made.content.userInfo = Json{{"taskID", made.identifier}};
  made.trigger = std::move(trigger);
  return made;
}

// The day before the clocks go forward in Berlin (31 March 2024, 02:00 -> 03:00), 10:00.
class UserNotificationCenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TimeZone::setProcessDefault(TimeZone::fromIdentifier("Europe/Berlin"));
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Named after the test, so tests do not share pending requests; removed first, as an earlier
    // run may have left one behind.
    file = AppPaths::dataDirectory() / (std::string(info->name()) + "-pending.json");
    std::filesystem::remove(file);
  }
  void TearDown() override {
    // The center goes while the fixture is still whole: its configuration holds a lambda that
    // calls now() on this object.
    center.reset();
    TimeZone::setProcessDefault(std::nullopt);
  }

  // Start plus shift plus the time on the test clock. With shift at 60 and the clock at 3600 s it
  // gives 11:01 on the first day.
  Date now() const { return start.addingTimeInterval(shift + std::chrono::duration<double>(clock->now().time_since_epoch()).count()); }

  void makeCenter() {
    UserNotificationCenterConfiguration configuration;
    configuration.presenter = presenter;
    configuration.now = [this] { return now(); };
    configuration.clock = clock;
    configuration.pendingFile = file;
    center = UserNotificationCenter::make(std::move(configuration));
    center->setDelegate(delegate);
    loop.runUntilIdle();
  }

  // Ends this run of the program and starts the next one `later` seconds afterwards.
  void restart(double later) {
    // The old center is gone and its queued work has run before the date moves, so it cannot
    // deliver anything that falls due in the gap.
    center.reset();
    loop.runUntilIdle();
    // Moves the date but not the clock: this is time that passes with no center there to notice
    // it.
    shift += later;
    makeCenter();
  }

  void advance(double seconds) {
    // Converts fractional seconds to the clock's own duration; the cast cuts off whatever is finer
    // than its tick.
    loop.advance(*clock, std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds)));
  }

  TestMainLoop loop;
  std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
  // Initialised before SetUp sets the default time zone, which is fine because berlinDate brings
  // its own.
  Date start = berlinDate(2024, 3, 30, 10);
  double shift = 0;
  std::filesystem::path file;
  std::shared_ptr<RecordingNotificationPresenter> presenter = std::make_shared<RecordingNotificationPresenter>();
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  std::shared_ptr<UserNotificationCenter> center;
};

// Keeps the order of the list, which the tests compare as well.
std::vector<std::string> identifiers(const std::vector<NotificationRequest>& requests) {
  std::vector<std::string> out;
  for (const auto& each : requests) out.push_back(each.identifier);
  return out;
}

TEST_F(UserNotificationCenterTest, AddsReplacesListsAndRemovesPendingRequests) {
  makeCenter();
  const auto tomorrow = CalendarNotificationTrigger::matching(start.addingTimeInterval(24 * hour), berlin());
  // An empty entry means the request was accepted, so three empty ones are expected below.
  std::vector<std::optional<NotificationError>> answers;
  auto answer = [&](std::optional<NotificationError> error) { answers.push_back(std::move(error)); };
  center->add(request("a", tomorrow, "First"), answer);
  center->add(request("b", tomorrow), answer);
  center->add(request("a", tomorrow, "Second"), answer);
  // Checked without running the loop: the handlers have to be called before add returns.
  EXPECT_EQ(answers, std::vector<std::optional<NotificationError>>(3));

  auto pending = center->pendingNotificationRequests();
  // Adding "a" a second time replaces the first request, so there are two pending, not three, and
  // the later title counts.
  ASSERT_EQ(identifiers(pending), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(pending[0].content.title, "Second");
  EXPECT_EQ(pending[0].content.userInfo, (Json{{"taskID", "a"}}));

  center->removePendingNotificationRequests({"a", "unknown"});
  EXPECT_EQ(identifiers(center->pendingNotificationRequests()), std::vector<std::string>{"b"});

  struct Refusal {
    std::string identifier;
    NotificationTrigger trigger;
    NotificationError::Code code;
  };
  // An interval of zero is refused, and so is a repeating one of 30 s. The single 60 s and the
  // repeating hour used in other tests are accepted.
  const std::vector<Refusal> refusals{
      {"", tomorrow, NotificationError::Code::invalidIdentifier},
      {"zero", TimeIntervalNotificationTrigger{0, false}, NotificationError::Code::invalidTrigger},
      {"short", TimeIntervalNotificationTrigger{30, true}, NotificationError::Code::invalidTrigger},
  };
  for (const auto& refusal : refusals) {
    std::optional<NotificationError> error;
    center->add(request(refusal.identifier, refusal.trigger), [&](auto given) { error = given; });
    ASSERT_TRUE(error) << refusal.identifier;
    EXPECT_EQ(error->code(), refusal.code) << refusal.identifier;
  }
  // The refused requests have left nothing behind in the list.
  EXPECT_EQ(identifiers(center->pendingNotificationRequests()), std::vector<std::string>{"b"});
}

TEST_F(UserNotificationCenterTest, DeliversAtTheDueMomentAcrossTheClockChange) {
  DateComponents daily;
  daily.hour = 9;
  daily.minute = 0;
  DateComponents skipped;  // 02:30 does not exist on 31 March: the next time that does is 03:00
  skipped.year = 2024;
  skipped.month = 3;
  skipped.day = 31;
  skipped.hour = 2;
  skipped.minute = 30;
  struct Case {
    const char* name;
    NotificationTrigger trigger;
    std::vector<double> expected;  // hours after the start
  };
  // The start is 09:00 UTC. 03:00 summer time on the 31st is 01:00 UTC, hence 16 hours for the
  // skipped time; nine o'clock is 07:00 UTC, hence 22, and 24 more for the day after.
  const std::vector<Case> cases{
      // 09:00 the next morning is 23 wall-clock hours but 22 real ones away.
      {"next morning", CalendarNotificationTrigger::matching(berlinDate(2024, 3, 31, 9), berlin()), {22}},
      {"skipped time", CalendarNotificationTrigger{skipped, false}, {16}},
      {"every day at nine", CalendarNotificationTrigger{daily, true}, {22, 46}},
      {"every hour", TimeIntervalNotificationTrigger{hour, true}, {1, 2, 3}},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    center.reset();
    delegate->presented.clear();
    // Cancels what the clock has already run, as it cannot be set back: with the clock at 79200.5
    // s the shift becomes -79200.5 and now() is the start again.
    shift = -std::chrono::duration<double>(clock->now().time_since_epoch()).count();
    std::filesystem::remove(file);
    makeCenter();
    center->add(request("r", testCase.trigger));
    loop.runUntilIdle();
    // One second before the last due moment, so everything but the last delivery must have
    // happened.
    advance(testCase.expected.back() * hour - 1);
    EXPECT_EQ(delegate->presented.size(), testCase.expected.size() - 1);
    // Ends half a second past the last due moment.
    advance(1.5);
    std::vector<double> expected;
    for (const double hours : testCase.expected) expected.push_back(hours * hour);
    std::vector<double> offsets;
    for (const auto& notification : delegate->presented) {
      offsets.push_back(notification.date.timeIntervalSince(start));
    }
    // Compared exactly: a notification has to carry its due moment, not the later time at which
    // the clock stopped.
    EXPECT_EQ(offsets, expected);
    ASSERT_FALSE(presenter->shown().empty());
    EXPECT_EQ(presenter->shown().back().identifier, "r");
    EXPECT_EQ(center->deliveredNotifications().back().request.content.userInfo, (Json{{"taskID", "r"}}));
  }
}

TEST_F(UserNotificationCenterTest, PendingRequestsSurviveARestart) {
  makeCenter();
  DateComponents daily;
  daily.hour = 9;
  center->add(request("daily", CalendarNotificationTrigger{daily, true}));
  auto once = request("once", CalendarNotificationTrigger::matching(start.addingTimeInterval(5 * hour), berlin()));
  once.content.subtitle = "Subtitle";
  once.content.body = "Body";
  once.content.interruptionLevel = NotificationInterruptionLevel::timeSensitive;
  once.content.categoryIdentifier = "task";
  // A boolean, a string and a number, so the comparison after the restart also covers the types of
  // the values.
  once.content.userInfo = Json{{"aiNotification", true}, {"message", "Hello"}, {"n", 3}};
  center->add(once);
  center->setBadgeCount(4);
  const auto before = center->pendingNotificationRequests();

  // Neither request is due within the minute, so the list must come back unchanged, along with the
  // badge count.
  restart(60);
  EXPECT_EQ(center->pendingNotificationRequests(), before);
  EXPECT_EQ(center->badgeCount(), 4);

  // A file that cannot be read is kept aside, and the program starts with nothing pending.
  center.reset();
  // Written after the old center is gone, so the next one is the first to read it.
  writeFileAtomically(file, "{ not json");
  makeCenter();
  EXPECT_TRUE(center->pendingNotificationRequests().empty());
  bool keptAside = false;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    // Matched as a prefix, so whatever follows ".corrupt" in the name does not matter.
    keptAside = keptAside || entry.path().filename().string().starts_with(file.filename().string() + ".corrupt");
  }
  EXPECT_TRUE(keptAside);
}

TEST_F(UserNotificationCenterTest, MissedWhileNotRunningIsDeliveredOnceWithinADay) {
  struct Case {
    const char* name;
    double restartAfter;  // hours
    std::vector<std::string> shownAtStart;
    std::size_t summarised;  // members of the one summary, or 0
    std::size_t dropped;
    std::vector<std::string> stillPending;
  };
  // The requests fall due after 1, 2 and 3 hours. A restart at 1.5 finds one missed, which is
  // shown as itself; at 3.5 three are joined in a summary. At 25.5 the first is 24.5 hours late
  // and dropped, while the others, 23.5 and 22.5 hours late, are summarised. At 30 the latest is
  // 27 hours late, so nothing is shown.
  const std::vector<Case> cases{
      {"one missed", 1.5, {"r1"}, 0, 0, {"r2", "r3"}},
      {"several missed", 3.5, {"missed-notifications"}, 3, 0, {}},
      {"some too old", 25.5, {"missed-notifications"}, 2, 1, {}},
      {"all too old", 30, {}, 0, 3, {}},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    center.reset();
    std::filesystem::remove(file);
    shift = 0;
    // New recorders for each case, since the counts below must not include earlier cases.
    presenter = std::make_shared<RecordingNotificationPresenter>();
    delegate = std::make_shared<RecordingDelegate>();
    start = start.addingTimeInterval(100 * hour);  // away from what the clock has already passed
    shift = -std::chrono::duration<double>(clock->now().time_since_epoch()).count();
    makeCenter();
    for (int i = 1; i <= 3; ++i) {
      center->add(request("r" + std::to_string(i), TimeIntervalNotificationTrigger{i * hour, false},
                          "Title " + std::to_string(i)));
    }
    // Created just before the restart, so the dropped count covers the new center's start alone.
    LogRecorder log;
    restart(testCase.restartAfter * hour);

    std::vector<std::string> shown;
    for (const auto& each : presenter->shown()) shown.push_back(each.identifier);
    EXPECT_EQ(shown, testCase.shownAtStart);
    if (testCase.summarised > 0) {
      // The user sees one notification, but the center lists its members one by one as delivered.
      EXPECT_EQ(center->deliveredNotifications().size(), testCase.summarised);
      EXPECT_NE(presenter->shown().front().content.body.find("Title 3"), std::string::npos);
      ASSERT_TRUE(presenter->click("missed-notifications"));
      ASSERT_EQ(delegate->responses.size(), 1u);
      // A click on the summary is reported to the delegate as a click on the member that was due
      // last.
      EXPECT_EQ(delegate->responses[0].notification.request.identifier, "r3");
    }
    std::size_t dropped = 0;
    for (const auto& entry : log.entries("UserNotificationCenter")) {
      dropped += entry.message.starts_with("Dropped notification") ? 1 : 0;
    }
    EXPECT_EQ(dropped, testCase.dropped);
    EXPECT_EQ(identifiers(center->pendingNotificationRequests()), testCase.stillPending);
  }
}

TEST_F(UserNotificationCenterTest, AClickReachesTheDelegateWithTheUserInfo) {
  makeCenter();
  center->add(request("T1", TimeIntervalNotificationTrigger{60, false}));
  center->add(request("T2", TimeIntervalNotificationTrigger{60, false}));
  center->add(request("T3", std::nullopt));  // without a trigger: at once
  loop.runUntilIdle();
  // T3 alone is out; the other two wait for the clock.
  EXPECT_EQ(center->deliveredNotifications().size(), 1u);
  advance(60);
  ASSERT_EQ(center->deliveredNotifications().size(), 3u);

  ASSERT_TRUE(presenter->click("T1"));
  ASSERT_EQ(delegate->responses.size(), 1u);
  const auto& response = delegate->responses[0];
  EXPECT_EQ(response.actionIdentifier, "default");
  EXPECT_EQ(response.notification.request.identifier, "T1");
  EXPECT_EQ(response.notification.request.content.userInfo, (Json{{"taskID", "T1"}}));

  ASSERT_TRUE(presenter->dismiss("T2"));
  // Still the one response from T1: dismissing a notification is not reported to the delegate.
  EXPECT_EQ(delegate->responses.size(), 1u);

  // Read before the removal, because the presenter is told to close by token, not by identifier.
  // T3 was shown first, so it is at the front.
  const auto t3 = presenter->shown().front().token;
  center->removeDeliveredNotifications({"T3"});
  loop.runUntilIdle();
  EXPECT_EQ(presenter->closed(), std::vector<std::uint64_t>{t3});
  // Removing T3 empties the list, so the click and the dismissal must have taken T1 and T2 out of
  // it.
  EXPECT_TRUE(center->deliveredNotifications().empty());
}

TEST_F(UserNotificationCenterTest, WithoutAServiceItLogsOnceAndKeepsScheduling) {
  presenter->setAvailable(false);
  makeCenter();
  EXPECT_FALSE(loop.runToCompletion(center->requestAuthorization({true, true, true})));
  // With no service to ask, the status stays undecided rather than denied, so a later request can
  // still succeed.
  EXPECT_EQ(center->notificationSettings().authorizationStatus, NotificationAuthorizationStatus::notDetermined);

  LogRecorder log;
  center->add(request("a", TimeIntervalNotificationTrigger{60, false}));
  center->add(request("b", TimeIntervalNotificationTrigger{120, false}));
  center->add(request("c", TimeIntervalNotificationTrigger{180, false}));
  advance(120);
  // Both "a" and "b" have fallen due by now, yet the missing service is logged once.
  EXPECT_EQ(log.entries("UserNotificationCenter").size(), 1u);
  EXPECT_TRUE(center->deliveredNotifications().empty());

  presenter->setAvailable(true);
  advance(60);
  // Just "c", due at 180 s, is shown; the two that fell due without a service are not made up for.
  ASSERT_EQ(presenter->shown().size(), 1u);
  EXPECT_EQ(presenter->shown()[0].identifier, "c");

  EXPECT_TRUE(loop.runToCompletion(center->requestAuthorization({true, true, true})));
  restart(1);
  // The new center knows the authorization without asking again, so it was kept across the
  // restart.
  EXPECT_EQ(center->notificationSettings().authorizationStatus, NotificationAuthorizationStatus::authorized);
}

}  // namespace
}  // namespace Platform
