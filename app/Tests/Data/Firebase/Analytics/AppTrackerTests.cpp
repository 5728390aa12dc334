/*
 * Checks the analytics tracker in three ways: that its view and event values turn into fixed texts
 * and back, that each call reaches the client as one report, and that the program's own client
 * opens no connection. For the last check the program defines socket and connect itself, so calls
 * that resolve to these definitions are counted in one shared counter and fail. The test that
 * reads the counter sets it to zero first, so it does not depend on what ran before it.
 */
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Data/Firebase/Analytics/FirebaseAnalyticsClient.hpp"
#include "app/Sources/Data/Firebase/Analytics/FirebaseAnalyticsClientKey.hpp"

// Every socket this program opens or connects is counted (and refused), so a client that tried to
// reach a service would show here.
namespace {
// Atomic because a client may open its sockets on a thread of its own.
std::atomic<int> socketAttempts{0};
}

// C linkage gives this the library function's own symbol name, which is what lets calls bind to
// it. It keeps the usual contract, -1 with errno set, so a caller sees an ordinary refusal.
extern "C" int socket(int /*domain*/, int /*type*/, int /*protocol*/) {
  ++socketAttempts;
  errno = EACCES;
  return -1;
}

// Counted separately, so a connect on a descriptor that did not come from the function above still
// shows.
extern "C" int connect(int /*fd*/, const sockaddr* /*address*/, socklen_t /*length*/) {
  ++socketAttempts;
  errno = EACCES;
  return -1;
}

namespace Vorna {
namespace {

using Event = AppTracker::Event;
using View = AppTracker::View;

TEST(AppTrackerVocabulary, NamesRoundTripAndUnknownTextsGiveNothing) {
  // The texts are spelled out and not taken from rawValue, so a changed text fails here instead of
  // agreeing with itself.
  const std::vector<std::pair<View, std::string>> views{
      {View::about, "About"},
      {View::allProjects, "All Projects"},
      {View::appearanceSettings, "Appearance Settings"},
      {View::eventEditor, "Event Editor"},
      {View::feedback, "Feedback"},
      {View::notificationSettings, "Notification Settings"},
      {View::onboarding, "Onboarding"},
      {View::planner, "Planner"},
      {View::project, "Project"},
      {View::projectEditor, "Project Editor"},
      {View::settings, "Settings"},
      {View::stats, "Stats"},
      {View::tagsSettings, "Tags Settings"},
      {View::tasks, "Tasks"},
      {View::taskEditor, "Task Editor"},
      {View::today, "Today"},
  };
  const std::vector<std::pair<Event, std::string>> events{
      {Event::appStoreReviewRequested, "App Store Review Requested"},
      {Event::allowedAppNotifications, "Allowed App Notifications"},
      {Event::deniedAppNotifications, "Denied App Notifications"},
      {Event::onboardingCompleted, "Onboarding Completed"},
      {Event::onboardingTaskCreated, "onboarding_task_created"},
      {Event::onboardingTaskScheduled, "onboarding_task_scheduled"},
      {Event::onboardingTimeBlockingCompleted, "onboarding_time_blocking_completed"},
      {Event::onboardingTimeBlockingSkipped, "onboarding_time_blocking_skipped"},
      {Event::onboardingTimeBlockingStarted, "onboarding_time_blocking_started"},
      {Event::projectCreated, "Project Created"},
      {Event::projectDeleted, "Project Deleted"},
      {Event::sectionCreated, "Section Created"},
      {Event::sectionDeleted, "Section Deleted"},
      {Event::taskCreated, "Task Created"},
      {Event::taskCreatedFromControl, "Task Created From Control"},
      {Event::taskCreatedFromWidget, "Task Created From Widget"},
      {Event::taskCompleted, "Task Completed"},
      {Event::taskDeleted, "Task Deleted"},
  };
  // Going both ways also catches two values that share a text, since the way back can return just
  // one of them.
  for (const auto& [view, name] : views) {
    EXPECT_EQ(rawValue(view), name);
    EXPECT_EQ(viewFromRawValue(name), view) << name;
  }
  for (const auto& [event, name] : events) {
    EXPECT_EQ(rawValue(event), name);
    EXPECT_EQ(eventFromRawValue(name), event) << name;
  }
  // Near misses: empty, wrong case, a space before or after, spaces in place of underscores. The
  // lookups must match exactly, without trimming or folding case, and answer with nullopt.
  for (const std::string text : {"", "about", "Tags settings", " Today", "Onboarding completed",
                                 "onboarding task created", "Task Completed "}) {
    EXPECT_EQ(viewFromRawValue(text), std::nullopt) << text;
    EXPECT_EQ(eventFromRawValue(text), std::nullopt) << text;
  }
}

// Flattens each call into one line of text, so a single vector comparison covers the kind, the
// arguments, the number and the order of the reports.
struct RecordingClient final : FirebaseAnalyticsClient {
  std::vector<std::string> reports;
  void reportScreenView(const std::string& title) override { reports.push_back("screen " + title); }
  void captureEvent(const std::string& name, const Properties& properties) override {
    std::string line = "event " + name;
    // Each property adds " key=value"; {"task_id", "T-1"} gives "event onboarding_task_scheduled
    // task_id=T-1", and an empty set leaves just the name.
    for (const auto& [key, value] : properties) line += " " + key + "=" + value;
    reports.push_back(line);
  }
};

TEST(AppTrackerLive, HandsEveryReportToTheClientOncePerCall) {
  const auto client = std::make_shared<RecordingClient>();
  const auto tracker = AppTracker::live(client);
  tracker->trackScreen(View::about);
  tracker->trackScreen(View::about);  // no deduplication: the page reports each appearance
  tracker->trackScreen(View::notificationSettings);
  tracker->trackEvent(Event::onboardingTaskScheduled, {{"task_id", "T-1"}});
  tracker->trackEvent(Event::taskCompleted, {});
  EXPECT_EQ(client->reports, (std::vector<std::string>{
                                 "screen About",
                                 "screen About",
                                 "screen Notification Settings",
                                 "event onboarding_task_scheduled task_id=T-1",
                                 "event Task Completed",
                             }));
}

TEST(AppTrackerLive, TheProgramsClientSendsNothing) {
  socketAttempts = 0;
  const auto client = FirebaseAnalyticsClientKey::liveValue();
  // Compares the pointers, so two equal but separate clients would fail.
  EXPECT_EQ(client, FirebaseAnalyticsClientKey::liveValue()) << "one shared client";
  const auto tracker = AppTracker::live(client);
  tracker->trackScreen(View::settings);
  tracker->trackEvent(Event::projectCreated, {});
  tracker->trackEvent(Event::onboardingTaskScheduled, {{"task_id", "T-2"}});
  EXPECT_EQ(socketAttempts.load(), 0);
  // Two calls give two different objects, so tests do not share a client.
  EXPECT_NE(FirebaseAnalyticsClientKey::testValue(), FirebaseAnalyticsClientKey::testValue());
}

}  // namespace
}  // namespace Vorna
