/*
 * Checks how scheduled event reminders are brought in line with the shared events, the default
 * reminder times and what is already pending. The tests put events and defaults into shared state,
 * run CalendarManager::scheduleEventsNotifications through schedule(), and then read the recording
 * centre that the fixture installed. Two plain tests cover the identifier format and the way an
 * event is recovered from a pending request. State in the centre carries over from run to run, so
 * tests reset the parts they compare.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/CalendarManager/CalendarManager.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/SharedFileLocations.hpp"
#include "app/Sources/Data/TaskUtils/TaskReminderSchedulerKey.hpp"
#include "app/Tests/Data/Calendar/CalendarTestSupport.hpp"
#include "core/Sources/Utils/DateUtils.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Concurrency/Asio.hpp"

namespace Vorna {
namespace {

using CalendarTesting::event;
using Kind = EventNotificationType::Kind;
using Platform::Json;

// Event starts and fire times below are offsets from this fixed instant, which keeps them
// reproducible.
const Platform::Date startOfRun = Platform::FeatureTest::pinnedDate;

// A notification centre's pending list, recording what was added and removed.
struct RecordingCentre : TaskReminderScheduler {
  // Adding under an identifier that is already pending replaces the old request, so the list holds
  // one per identifier. That replacement is not logged in removed, which records explicit
  // removePending calls alone. The identifier is logged and dropped before the request is moved
  // from.
  void add(Platform::NotificationRequest request) const override {
    added.push_back(request.identifier);
    drop(request.identifier);
    pending.push_back(std::move(request));
  }
  void removePending(std::vector<std::string> identifiers) const override {
    for (auto& identifier : identifiers) {
      // Dropping comes first because the next line moves the identifier away. The identifier is
      // logged even if nothing pending had it.
      drop(identifier);
      removed.push_back(std::move(identifier));
    }
  }
  std::vector<Platform::NotificationRequest> pendingRequests() const override { return pending; }

  void drop(const std::string& identifier) const {
    std::erase_if(pending, [&](const auto& request) { return request.identifier == identifier; });
  }
  std::set<std::string> identifiers() const {
    std::set<std::string> all;
    for (const auto& request : pending) all.insert(request.identifier);
    return all;
  }
  // The pointer refers into pending, so it is valid only until the list next changes, for example
  // through another schedule() run. An unknown identifier gives nullptr.
  const Platform::NotificationRequest* find(const std::string& identifier) const {
    const auto found = std::find_if(pending.begin(), pending.end(), [&](const auto& r) { return r.identifier == identifier; });
    return found == pending.end() ? nullptr : &*found;
  }

  mutable std::vector<Platform::NotificationRequest> pending;
  mutable std::vector<std::string> added, removed;
};

// The trigger is built with the same matching call and current calendar that the series check
// below uses, so the two can be compared for equality.
Platform::NotificationRequest request(std::string identifier, Json userInfo, Platform::Date fire) {
  Platform::NotificationRequest made;
  made.identifier = std::move(identifier);
  made.content.userInfo = std::move(userInfo);
  made.trigger = Platform::CalendarNotificationTrigger::matching(fire, Platform::Calendar::current());
  return made;
}

// Carries the event id in the user info as well as in the identifier, and has no time suffix,
// unlike a reminder such as "E1-10min".
Platform::NotificationRequest nudge(const std::string& eventID, Platform::Date fire) {
  return request("ai-event-nudge-" + eventID, {{"aiEventNudge", true}, {"eventID", eventID}}, fire);
}

// Hours may be fractional: 2 + 30 / 3600.0 means two hours and 30 seconds after the start. Two
// events made with the same eventID also get the same occurrence id.
ZelCore::Event in(double hours, std::string eventID, std::string calendarID = "personal") {
  auto made = event(eventID + "-occurrence", std::move(eventID), startOfRun.addingTimeInterval(hours * 3600));
  made.calendarID = std::move(calendarID);
  return made;
}

// The first attendee accepts and the second, flagged true, declines, so the event is left out on
// account of that one answer and not because everybody declined.
ZelCore::Event declinedBySelf(ZelCore::Event made) {
  made.attendees = {ZelCore::Participant(std::nullopt, std::nullopt, "Bo", "bo@example.com", false,
                                         ZelCore::ResponseStatus::accepted),
                    ZelCore::Participant(std::nullopt, std::nullopt, "Me", "me@example.com", true,
                                         ZelCore::ResponseStatus::declined)};
  return made;
}

// Sets up one visible and one hidden calendar. Events from in() default to "personal", so they
// count as visible unless a test names "hidden".
struct EventRemindersTest : CalendarTesting::CalendarTest {
  EventRemindersTest() {
    auto values = Platform::DependencyValues::processDefault();
    values.set<TaskReminderSchedulerKey>(centre);
    // A new cache manager for each test keeps cached events held in memory from leaking into the
    // next one.
    values.set<EventCacheManagerKey>(std::make_shared<EventCacheManager>());
    Platform::DependencyValues::setProcessDefault(values);
    auto hidden = CalendarTesting::calendar("hidden");
    hidden.isVisible = false;
    Platform::Shared{SharedKeys::allCalendars}.set({CalendarTesting::calendar("personal"), hidden});
  }
  // Waits for the whole run, so the centre can be checked as soon as this returns.
  void schedule() { loop.runToCompletion(CalendarManager::scheduleEventsNotifications()); }
  void share(std::vector<ZelCore::Event> events) {
    Platform::Shared{SharedKeys::allEvents}.set(Platform::IdentifiedArray<ZelCore::Event>(std::move(events)));
  }
  void defaults(std::vector<EventNotificationType> types) {
    Platform::Shared{SharedKeys::defaultEventNotifications}.set(std::move(types));
  }

  std::shared_ptr<RecordingCentre> centre = std::make_shared<RecordingCentre>();
};

TEST(EventReminders, IdentifiersNameTheEventAndTheTime) {
  EXPECT_EQ(CalendarManager::notificationIdentifierSuffix("E", Kind::startOfEvent), "E");
  EXPECT_EQ(CalendarManager::notificationIdentifierSuffix("E", Kind::fiveMinutesBefore), "E-5min");
  EXPECT_EQ(CalendarManager::notificationIdentifierSuffix("E", Kind::tenMinutesBefore), "E-10min");
  EXPECT_EQ(CalendarManager::notificationIdentifierSuffix("E", Kind::fifteenMinutesBefore), "E-15min");
  // Custom times are written in seconds with at least one decimal, so 1800 becomes "1800.0" and
  // 90.5 stays as it is.
  EXPECT_EQ(CalendarManager::notificationIdentifierSuffix("E", EventNotificationType::custom(1800)), "E-custom-1800.0");
  EXPECT_EQ(CalendarManager::notificationIdentifierSuffix("E", EventNotificationType::custom(90.5)), "E-custom-90.5");
}

TEST(EventReminders, APendingRequestBelongsToTheEventItNames) {
  // The second id itself ends like a reminder suffix, to show that a known id is matched whole
  // before any suffix is cut off.
  const std::set<std::string> known{"ABC", "KNOWN-5min"};
  struct Row {
    const char* name;
    Platform::NotificationRequest request;
    std::optional<std::string> eventID;
  };
  // The rows fix an order of precedence. A taskID rules the request out even when its eventID is
  // known. Next a text eventID wins, and "XYZ" shows it need not be in the known set. After that
  // the identifier decides, whole or without its time suffix: "ABC-custom-900.0" gives "ABC". An
  // identifier that fits neither way belongs to no event.
  const std::vector<Row> rows{
      {"a task's reminder", request("ABC", {{"taskID", "T"}, {"eventID", "ABC"}}, startOfRun), std::nullopt},
      {"the user info names it", request("anything", {{"eventID", "XYZ"}}, startOfRun), "XYZ"},
      {"an event id that is not text", request("ABC-10min", {{"eventID", 7}}, startOfRun), "ABC"},
      {"a known id as identifier", request("KNOWN-5min", {}, startOfRun), "KNOWN-5min"},
      {"five minutes", request("ABC-5min", {}, startOfRun), "ABC"},
      {"fifteen minutes", request("ABC-15min", {}, startOfRun), "ABC"},
      {"a custom time", request("ABC-custom-900.0", {}, startOfRun), "ABC"},
      {"a morning overview", request("morning-overview", {}, startOfRun), std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CalendarManager::reminderEventID(row.request, known), row.eventID);
  }
}

TEST_F(EventRemindersTest, TheRemindersFollowTheEventsAndTheDefaults) {
  const auto soon = in(2, "E1");
  auto cancelled = in(3, "CANCELLED");
  cancelled.status = ZelCore::EventStatus::cancelled;
  auto allDay = in(4, "ALLDAY");
  allDay.isAllDay = true;
  // Ten minutes before a start two hours ahead, so 6600 seconds after the start of the run.
  const Platform::Date firstReminder = soon.startDate.addingTimeInterval(-600);
  struct Row {
    const char* name;
    std::vector<ZelCore::Event> events;
    std::vector<EventNotificationType> defaults;
    std::vector<Platform::NotificationRequest> pending;
    std::set<std::string> expected;
  };
  // Each row gives the exact set left pending. "LATE" starts 169 hours ahead, an hour past seven
  // days. A nudge 30 seconds off the first reminder time replaces the "E1-10min" request, yet the
  // five-minute default is still added. A nudge an hour off is taken as stale, so it goes and the
  // ordinary reminder returns. With no defaults, requests without user info are still recognised
  // by identifier and removed.
  const std::vector<Row> rows{
      {"one request per default", {soon}, {Kind::tenMinutesBefore, Kind::startOfEvent}, {}, {"E1-10min", "E1"}},
      {"a custom time", {soon}, {EventNotificationType::custom(1800)}, {}, {"E1-custom-1800.0"}},
      {"none for late, all-day, hidden, cancelled and declined events; a hidden event's reminder goes",
       {in(24 * 7 + 1, "LATE"), allDay, in(2, "HIDDEN", "hidden"), cancelled, declinedBySelf(in(5, "DECLINED"))},
       {Kind::tenMinutesBefore},
       {request("HIDDEN-10min", {{"eventID", "HIDDEN"}}, startOfRun.addingTimeInterval(3600)),
        request("CANCELLED-10min", {{"eventID", "CANCELLED"}}, startOfRun.addingTimeInterval(3600)),
        request("DECLINED-10min", {{"eventID", "DECLINED"}}, startOfRun.addingTimeInterval(3600))},
       {}},
      {"a vanished event's reminder goes", {soon}, {Kind::tenMinutesBefore},
       {request("GONE-10min", {{"eventID", "GONE"}}, startOfRun.addingTimeInterval(600))}, {"E1-10min"}},
      {"a nudge stands in for the first default", {soon}, {Kind::tenMinutesBefore, Kind::fiveMinutesBefore},
       {nudge("E1", firstReminder.addingTimeInterval(30)), request("E1-10min", {{"eventID", "E1"}}, firstReminder)},
       {"ai-event-nudge-E1", "E1-5min"}},
      {"a nudge of a moved event goes", {soon}, {Kind::tenMinutesBefore},
       {nudge("E1", firstReminder.addingTimeInterval(-3600))}, {"E1-10min"}},
      {"other notifications stay", {soon}, {Kind::tenMinutesBefore},
       {request("T1", {{"taskID", "T1"}}, startOfRun.addingTimeInterval(60)),
        request("ai-follow-up-1", {{"aiNotification", true}}, startOfRun.addingTimeInterval(60)),
        request("morning-overview", {}, startOfRun.addingTimeInterval(60))},
       {"T1", "ai-follow-up-1", "morning-overview", "E1-10min"}},
      {"no defaults: none scheduled, known ones go", {soon}, {},
       {request("E1-10min", {}, firstReminder), request("E1-custom-900.0", {}, firstReminder)}, {}},
      {"the next occurrence of a series holds its reminders",
       {[] {
          auto first = in(2, "SERIES");
          // Without this both occurrences would have the id "SERIES-occurrence". They still share
          // one eventID, so they compete for the single identifier "SERIES-10min".
          first.id = "first";
          return first;
        }(),
        in(26, "SERIES")},
       {Kind::tenMinutesBefore}, {}, {"SERIES-10min"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Overwriting the list makes the rows independent of one another.
    centre->pending = row.pending;
    share(row.events);
    defaults(row.defaults);
    schedule();
    EXPECT_EQ(centre->identifiers(), row.expected);
  }
  // The series' reminder fires before its first occurrence.
  ASSERT_TRUE(centre->find("SERIES-10min"));
  // Reads what the last row of the table left behind, so the series row has to stay last. The
  // expected 2 * 3600 - 600 seconds belong to the occurrence two hours ahead, not the one at 26
  // hours.
  EXPECT_EQ(std::get<Platform::CalendarNotificationTrigger>(*centre->find("SERIES-10min")->trigger),
            Platform::CalendarNotificationTrigger::matching(startOfRun.addingTimeInterval(2 * 3600 - 600), Platform::Calendar::current()));
}

TEST_F(EventRemindersTest, ARequestCarriesTheEventAndItsTime) {
  auto standup = in(2, "E1");
  standup.title = "Standup";
  share({standup});
  defaults({Kind::fiveMinutesBefore, Kind::startOfEvent});
  schedule();
  const auto* early = centre->find("E1-5min");
  ASSERT_TRUE(early);
  EXPECT_EQ(early->content.title, "Standup");
  EXPECT_EQ(early->content.body, "Starting in 5 minutes");
  EXPECT_EQ(early->content.badge, 1);
  EXPECT_EQ(early->content.interruptionLevel, Platform::NotificationInterruptionLevel::timeSensitive);
  EXPECT_EQ(early->content.userInfo, (Json{{"eventID", "E1"}}));
  // A reminder at the start itself shows the event's time instead of a countdown.
  EXPECT_EQ(centre->find("E1")->content.body, ZelCore::timeString(standup.startDate));
}

TEST_F(EventRemindersTest, AnUnchangedRunAddsAndRemovesNothingAndAMoveOfAMinuteReplaces) {
  share({in(2, "E1")});
  defaults({Kind::tenMinutesBefore});
  schedule();
  // This first run is the baseline: the rows below compare against the request it leaves pending.
  ASSERT_EQ(centre->added, std::vector<std::string>{"E1-10min"});

  struct Row {
    const char* name;
    double movedBy;
    std::vector<std::string> added, removed;
  };
  // Each shift is counted from the original start, not from the row before. At 30 seconds the
  // pending request is kept, while 90 seconds leads to one removal and one addition under the same
  // identifier.
  for (const Row& row : std::vector<Row>{{"unchanged", 0, {}, {}},
                                         {"moved by 30 s", 30, {}, {}},
                                         {"moved by a minute", 90, {"E1-10min"}, {"E1-10min"}}}) {
    SCOPED_TRACE(row.name);
    // Only the logs are cleared. The pending list must survive, or the unchanged row would have to
    // add its reminder again.
    centre->added.clear();
    centre->removed.clear();
    share({in(2 + row.movedBy / 3600, "E1")});
    schedule();
    EXPECT_EQ(centre->added, row.added);
    EXPECT_EQ(centre->removed, row.removed);
  }
}

TEST_F(EventRemindersTest, AnEventTheSharedListDroppedKeepsItsReminders) {
  // Only the cache holds the event (the cap of "allEvents" dropped it).
  Platform::writeFileAtomically(SharedKeys::appGroupFileURL("allEvents.json"),
                                EventCacheManager::encodeCacheFile({in(2, "CACHED")}));
  // Fires at the time the cached event calls for, ten minutes before its start. Compare the "GONE"
  // row above, where neither shared list nor cache was given the event and the reminder is
  // removed.
  centre->pending = {request("CACHED-10min", {{"eventID", "CACHED"}}, startOfRun.addingTimeInterval(2 * 3600 - 600))};
  share({in(3, "E1")});
  defaults({Kind::tenMinutesBefore});
  schedule();
  EXPECT_EQ(centre->identifiers(), (std::set<std::string>{"CACHED-10min", "E1-10min"}));
  // The set alone would also match if the reminder had been removed and added again, so the
  // removal log is checked too.
  EXPECT_TRUE(centre->removed.empty());
}

}  // namespace
}  // namespace Vorna
