// Before any Qt header: Qt defines `emit` as a macro, and asio has a member of that name.
#include "platform/Concurrency/Asio.hpp"
// clang-format off
#include <gmock/gmock.h>
// clang-format on

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/EventNudges/EventNudgeScheduler.hpp"
#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Intelligence/AIChangeProposalTemplates.hpp"
#include "app/Sources/Intelligence/OnDeviceModelKey.hpp"
#include "app/Sources/Notifications/NotificationManager.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "app/Tests/Intelligence/ScriptedLanguageModel.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/Notifications/RecordingNotificationPresenter.hpp"
#include "platform/Notifications/UserNotificationCenter.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {
namespace {

using Platform::Date;
using Platform::Json;
using namespace std::chrono_literals;

// 2026-03-10 07:00 UTC.
const Date moment(794'793'600.0 + 7 * 3600);

// Puts a notification centre with a recording presenter, a scripted model and a fixed time behind
// the scheduler. A test fills the shared event list and the pending requests, calls refresh(),
// then compares the prompts the model received and the identifiers still pending. The centre's
// time stays at `moment` while waits run on the test clock, so fire times can be worked out
// exactly.
class EventNudgeRefreshTest : public Platform::FeatureTest {
 protected:
  EventNudgeRefreshTest() {
    Platform::TimeZone::setProcessDefault(Platform::TimeZone::utc());
    Platform::UserNotificationCenterConfiguration configuration;
    configuration.presenter = presenter;
    configuration.now = [] { return moment; };
    configuration.clock = clock;
    center = Platform::UserNotificationCenter::make(std::move(configuration));
    manager = NotificationManager::make(center);
    // The defaults are read, changed and written back as a whole, so entries not named here keep
    // their values. This must happen before a scheduler is made, since refresh() passes it
    // nothing.
    auto values = Platform::DependencyValues::processDefault();
    values.set<Platform::DateKey>(Platform::DateGenerator::constant(moment));
    values.set<NotificationManagerProvider>(manager);
    values.set<OnDeviceModelKey>(model);
    Platform::DependencyValues::setProcessDefault(values);
    loop.runToCompletion(
        center->requestAuthorization({.alert = true, .sound = true, .badge = true}));
    // Consent is on for the whole fixture; a test that needs it off has to set it itself.
    Platform::Shared(SharedKeys::personalizedNotifications).set(true);
    // The first default notification sets the nudge's lead time. Ten minutes is the 600 s that
    // fireOf() subtracts, so the two must change together.
    Platform::Shared(SharedKeys::defaultEventNotifications)
        .set({EventNotificationType::Kind::tenMinutesBefore});
  }

  // Makes a confirmed half-hour event by default. The record id ("k-E1") differs on purpose of
  // lookup from the eventID ("E1"): nudges and reminders are named after the eventID.
  static ZelCore::Event event(std::string eventID, double hoursFromNow,
                              std::string title = "Dentist",
                              ZelCore::EventStatus status = ZelCore::EventStatus::confirmed) {
    auto made =
        makeProposedEvent({.id = "k-" + eventID,
                           .eventID = eventID,
                           .calendarID = "cal",
                           .color = "#3E95FF",
                           .source = ZelCore::CalendarSource::appleCalendar(),
                           .title = std::move(title),
                           .startDate = moment.addingTimeInterval(hoursFromNow * 3600),
                           .endDate = moment.addingTimeInterval(hoursFromNow * 3600 + 1800)});
    made.status = status;
    return made;
  }

  // Replaces the whole shared list, so an event left out of a later call no longer exists for the
  // next refresh.
  static void events(std::vector<ZelCore::Event> list) {
    Platform::Shared(SharedKeys::allEvents)
        .set(Platform::IdentifiedArray<ZelCore::Event>(std::move(list)));
  }

  // A pending nudge for the event at that fire time (a calendar trigger), as a refresh leaves it.
  void pendingNudge(const std::string& eventID, Date fire,
                    std::optional<std::string> identifier = std::nullopt) {
    Platform::NotificationRequest request;
    request.identifier = identifier.value_or(EventNudgeScheduler::nudgeIdentifier(eventID, fire));
    request.content.title = "Old";
    // The same two keys that a scheduled nudge carries, as the first test checks, so a request
    // made here looks like one from an earlier refresh.
    request.content.userInfo = Json{{"aiEventNudge", true}, {"eventID", eventID}};
    request.trigger =
        Platform::CalendarNotificationTrigger::matching(fire, Platform::Calendar::current());
    center->add(std::move(request));
  }

  void pendingReminder(const std::string& identifier, Date fire) {
    Platform::NotificationRequest request;
    request.identifier = identifier;
    request.content.title = "Reminder";
    request.trigger =
        Platform::CalendarNotificationTrigger::matching(fire, Platform::Calendar::current());
    center->add(std::move(request));
  }

  // Runs one whole refresh. The first run lets the task go as far as it can without time passing;
  // the 21 s then release a wait for a held reply. resultNow() needs a finished task, so a refresh
  // that still waited after that would show up here.
  void refresh() {
    auto task = Platform::spawn(loop.executor(), EventNudgeScheduler().refreshNudges());
    loop.runUntilIdle();
    loop.advance(*clock, 21s);  // past the text time-out of a held reply
    task.resultNow();
  }

  // Removes nudges and ordinary reminders alike, so that the rows of a table test do not see each
  // other's requests.
  void clearPending() {
    std::vector<std::string> ids;
    for (const auto& request : center->pendingNotificationRequests())
      ids.push_back(request.identifier);
    center->removePendingNotificationRequests(ids);
  }

  std::vector<std::string> pendingIdentifiers() const {
    std::vector<std::string> ids;
    for (const auto& request : center->pendingNotificationRequests())
      ids.push_back(request.identifier);
    // Sorted so that comparisons with a whole list do not depend on the order in which the centre
    // returns its requests.
    std::ranges::sort(ids);
    return ids;
  }

  // The fire time of an event that many hours ahead, with the ten-minute lead: fireOf(3) is 10:00
  // less 600 s, so 09:50 UTC.
  static Date fireOf(double hoursFromNow) {
    return moment.addingTimeInterval(hoursFromNow * 3600 - 600);
  }

  std::shared_ptr<Platform::RecordingNotificationPresenter> presenter =
      std::make_shared<Platform::RecordingNotificationPresenter>();
  std::shared_ptr<Platform::UserNotificationCenter> center;
  std::shared_ptr<NotificationManager> manager;
  // `clock` belongs to the base class, which is built before this member, so it can be used here.
  // The model and the centre share it, and one advance moves both.
  std::shared_ptr<Testing::ScriptedModel> model = std::make_shared<Testing::ScriptedModel>(clock);
};

TEST_F(EventNudgeRefreshTest, SchedulesANudgeInPlaceOfTheFirstOrdinaryReminder) {
  // "E/2" starts later but has the better score, which tells ordering by score apart from ordering
  // by time. Its slash also has to become "_" in the identifier.
  events({event("E1", 3), event("E/2", 5, "Exam interview call")});
  // Stands for the reminder that was planned before the nudge; both would fire at 09:50, so the
  // nudge has to take its place.
  pendingReminder("E1-10min", fireOf(3));
  refresh();
  const auto requests = center->pendingNotificationRequests();
  const auto nudge =
      std::ranges::find(requests, EventNudgeScheduler::nudgeIdentifier("E1", fireOf(3)),
                        &Platform::NotificationRequest::identifier);
  // An assertion that stops the test, because the lines below dereference the iterator.
  ASSERT_NE(nudge, requests.end());
  EXPECT_EQ(nudge->content.title, "Soon");
  EXPECT_EQ(nudge->content.body, "Your event starts soon.");
  EXPECT_EQ(nudge->content.badge, 1);
  EXPECT_EQ(nudge->content.interruptionLevel,
            Platform::NotificationInterruptionLevel::timeSensitive);
  EXPECT_EQ(nudge->content.userInfo, (Json{{"aiEventNudge", true}, {"eventID", "E1"}}));
  EXPECT_EQ(nudge->trigger,
            Platform::NotificationTrigger(Platform::CalendarNotificationTrigger::matching(
                fireOf(3), Platform::Calendar::current())));
  EXPECT_THAT(pendingIdentifiers(), ::testing::Not(::testing::Contains("E1-10min")));
  EXPECT_THAT(pendingIdentifiers(),
              ::testing::Contains(::testing::StartsWith("ai-event-nudge-E_2-")));
  ASSERT_EQ(model->prompts.size(), 2U);
  EXPECT_THAT(model->prompts[0],
              ::testing::HasSubstr("- title: Exam interview call"));  // the better score first

  // Cancelling the event whose eventID holds "/" finds its nudge by the user info.
  loop.runToCompletion(EventNudgeScheduler().cancelNudges("E/2"));
  EXPECT_THAT(pendingIdentifiers(),
              ::testing::Not(::testing::Contains(::testing::StartsWith("ai-event-nudge-E_2-"))));
}

TEST_F(EventNudgeRefreshTest, NothingChangesWithoutConsentPermissionOrCandidates) {
  struct Case {
    const char* name;
    bool consent;
    std::vector<ZelCore::Event> events;
  };
  // Both rows must end the refresh before pruning. The nudge of an event that is not in the list
  // shows this: had pruning run, it would be gone. An event 0.2 h ahead starts in 12 minutes and
  // would fire in 2, short of the 30 minutes a candidate needs.
  const std::vector<Case> cases = {
      {"personalised notifications off", false, {event("E1", 3)}},
      {"no candidate", true, {event("E1", 0.2)}},  // fires too soon
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    clearPending();
    Platform::Shared(SharedKeys::personalizedNotifications).set(row.consent);
    events(row.events);
    pendingNudge("deleted-event", fireOf(4));
    refresh();
    EXPECT_EQ(pendingIdentifiers(), (std::vector<std::string>{EventNudgeScheduler::nudgeIdentifier(
                                        "deleted-event", fireOf(4))}));
    EXPECT_TRUE(model->prompts.empty());
  }
}

TEST_F(EventNudgeRefreshTest, PruningRemovesWhatCannotStandAndTheModelDecidesTheRest) {
  // E1 is a valid candidate, so the refresh gets past the check for candidates and reaches
  // pruning. The tentative event is in the list but may not keep a nudge.
  events({event("E1", 3), event("tentative", 4, "Dentist", ZelCore::EventStatus::tentative)});
  pendingNudge("tentative", fireOf(4));
  pendingNudge("gone", fireOf(5));
  // Event E1 still exists, so this request does not go for want of its event. It differs from a
  // nudge made by pendingNudge() in its interval trigger and in having no "aiEventNudge" flag, so
  // the identifier's prefix is enough to bring it under pruning.
  Platform::NotificationRequest interval;
  interval.identifier = "ai-event-nudge-interval";
  interval.content.userInfo = Json{{"eventID", "E1"}};
  interval.trigger = Platform::TimeIntervalNotificationTrigger{600, false};
  center->add(interval);
  // Names a missing event too, but has neither the prefix nor the flag. Pruning must leave
  // requests of other features alone.
  Platform::NotificationRequest unprefixed;
  unprefixed.identifier = "someone-else";
  unprefixed.content.userInfo = Json{{"eventID", "gone"}};
  unprefixed.trigger = Platform::TimeIntervalNotificationTrigger{600, false};
  center->add(unprefixed);
  model->available = false;
  refresh();
  // Unavailable: pruned, but nothing scheduled and no model asked.
  EXPECT_EQ(pendingIdentifiers(), (std::vector<std::string>{"someone-else"}));
  EXPECT_TRUE(model->prompts.empty());
}

TEST_F(EventNudgeRefreshTest, SupersedingFollowsTheSixtySecondRuleAndTheCapCountsWhatWasReplaced) {
  struct Case {
    const char* name;
    double shiftSeconds;
    bool superseded;
  };
  // Both sides of the limit: a pending nudge at 09:50:59 stays and the model is not asked, while
  // one at 09:51:00 is removed and written anew for 09:50:00. The fire time is part of the
  // identifier, so the identifier tells which of the two is pending.
  for (const auto& row :
       {Case{"59 s away is the same nudge", 59, false}, Case{"60 s away is replaced", 60, true}}) {
    SCOPED_TRACE(row.name);
    clearPending();
    model->prompts.clear();
    events({event("E1", 3)});
    const Date old = fireOf(3).addingTimeInterval(row.shiftSeconds);
    pendingNudge("E1", old);
    refresh();
    EXPECT_EQ(model->prompts.size(), row.superseded ? 1U : 0U);
    const auto expected =
        EventNudgeScheduler::nudgeIdentifier("E1", row.superseded ? fireOf(3) : old);
    EXPECT_EQ(pendingIdentifiers(), (std::vector<std::string>{expected}));
  }

  // Two pending today, one of them superseded: the replacement makes three, so B is not tried,
  // although only two nudges are then pending.
  clearPending();
  model->prompts.clear();
  // "Quiet thing" scores 0 and is no candidate, yet its event stands, so its pending nudge is kept
  // and takes one of the day's three places.
  events({event("A", 3), event("B", 4), event("other", 9, "Quiet thing")});
  pendingNudge("A", fireOf(3).addingTimeInterval(300));
  pendingNudge("other", fireOf(9));
  refresh();
  EXPECT_EQ(model->prompts.size(), 1U);
  EXPECT_EQ(pendingIdentifiers(),
            (std::vector<std::string>{EventNudgeScheduler::nudgeIdentifier("A", fireOf(3)),
                                      EventNudgeScheduler::nudgeIdentifier("other", fireOf(9))}));
}

TEST_F(EventNudgeRefreshTest, AFullDayIsSkippedBeforeAnythingElse) {
  events({event("A", 3), event("B", 4), event("C", 5), event("D", 6)});
  // The nudges are set for 14:50 while the events call for 09:50, 10:50 and 11:50. Three pending
  // nudges fill the day, so the refresh stops before it compares times and leaves them as they
  // are.
  for (const char* id : {"A", "B", "C"})
    pendingNudge(id, fireOf(8));  // all moved: would be superseded
  events({event("A", 3), event("B", 4), event("C", 5)});
  refresh();
  EXPECT_TRUE(model->prompts.empty());
  EXPECT_EQ(pendingIdentifiers().size(), 3U);
}

TEST_F(EventNudgeRefreshTest, FailedHeldAndMalformedRepliesScheduleNothingAndTheNextIsTried) {
  // Must exist before the refresh, so that it is there to record the message checked below.
  Platform::LogRecorder log;
  events({event("A", 3, "Exam interview call"), event("B", 4, "Exam interview"),
          event("C", 5, "Dentist"), event("D", 6, "Dentist")});
  // The three ways to get no text: the model fails, the reply is wrapped in a code fence, the
  // title is blank. After each one the next candidate is tried. The fourth event gets no prompt,
  // since the selection keeps three a day.
  model->replies = {{std::nullopt},
                    {std::string("```json\n{\"title\":\"T\",\"body\":\"B\"}\n```")},
                    {std::string(R"({"title":"  ","body":"B"})")}};
  refresh();
  EXPECT_EQ(model->prompts.size(), 3U);
  EXPECT_TRUE(pendingIdentifiers().empty());
  std::vector<std::string> messages;
  for (const auto& entry : log.entries())
    messages.push_back(entry.message);
  // The error's detail is masked in the log; the fixed part of the message stays readable.
  EXPECT_THAT(messages, ::testing::Contains("Event nudge text generation failed: <private>"));

  clearPending();
  model->prompts.clear();
  // The second value holds the reply back, so the refresh can end only through the time-out that
  // refresh() steps past.
  model->replies = {{std::string("{}"), true}};
  events({event("A", 3)});
  refresh();
  EXPECT_EQ(model->prompts.size(), 1U);
  EXPECT_TRUE(pendingIdentifiers().empty());
}

TEST_F(EventNudgeRefreshTest, AWithdrawnNudgeWithoutReplacementGivesTheOrdinaryReminderBack) {
  // The calendar's id "cal" is the one event() gives its events, so the ordinary reminder is
  // planned for an event whose calendar is known.
  Platform::Shared(SharedKeys::allCalendars)
      .set(Platform::IdentifiedArray<ZelCore::UserCalendar>(
          {ZelCore::UserCalendar(ZelCore::AccessRole::owner, "3366FF", "cal", "Calendar",
                                 ZelCore::CalendarSource::appleCalendar())}));
  events({event("E1", 3)});
  pendingNudge("E1", fireOf(3).addingTimeInterval(300));  // the event moved by five minutes
  model->replies = {{std::nullopt}};
  refresh();
  EXPECT_EQ(model->prompts.size(), 1U);
  // No reminder was pending beforehand, so the refresh itself must have planned this one. Without
  // it the event would be left with no notice at all, as its old nudge is withdrawn and the new
  // text failed.
  EXPECT_THAT(pendingIdentifiers(), ::testing::Contains("E1-10min"));
  EXPECT_THAT(pendingIdentifiers(),
              ::testing::Not(::testing::Contains(::testing::StartsWith("ai-event-nudge-"))));
}

TEST_F(EventNudgeRefreshTest, IdentifiersCleanTheEventIDAndASharedIdentifierIsNotTaken) {
  // Half a second shows that the identifier holds whole seconds: 1000.5 s after 2001-01-01 is
  // 978308200.5 in Unix time, and the cast drops the fraction.
  const Date fire(1000.5);
  EXPECT_EQ(EventNudgeScheduler::nudgeIdentifier("team/sync 1", fire),
            "ai-event-nudge-team_sync_1-" +
                std::to_string(static_cast<long long>(fire.timeIntervalSince1970())));
  // Cleaning loses information: "a/b" and "a b" both become "a_b". Two events that fire in the
  // same second can therefore end up with one identifier.
  EXPECT_EQ(EventNudgeScheduler::nudgeIdentifier("a/b", fire),
            EventNudgeScheduler::nudgeIdentifier("a b", fire));

  // "a/b" already has its nudge; "a b" fires in the same second and would replace it.
  events({event("a b", 3)});
  pendingNudge("a/b", fireOf(3));
  events({event("a b", 3), event("a/b", 3)});
  pendingReminder("a b-10min", fireOf(3));
  // "a/b" keeps its nudge and needs no new text, and "a b" is passed over before the model is
  // asked. As it gets no nudge, its ordinary reminder has to stay.
  refresh();
  EXPECT_TRUE(model->prompts.empty());
  EXPECT_THAT(pendingIdentifiers(), ::testing::Contains("a b-10min"));
}

}  // namespace
}  // namespace Vorna
