// Before any Qt header: Qt defines `emit` as a macro, and asio has a member of that name.
#include "platform/Concurrency/Asio.hpp"
// clang-format off
#include <gmock/gmock.h>
// clang-format on

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Intelligence/AIChangeProposalTemplates.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/Intelligence/AIPromptBuilder.hpp"
#include "app/Sources/Intelligence/MorningOverviewPersonalizationScheduler.hpp"
#include "app/Sources/Intelligence/MorningOverviewPrompt.hpp"
#include "app/Sources/Intelligence/OnDeviceModelKey.hpp"
#include "app/Sources/Notifications/NotificationManager.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "app/Tests/Intelligence/SchedulerTestSupport.hpp"
#include "app/Tests/Intelligence/ScriptedLanguageModel.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/ISO8601DateFormatter.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/Locale.hpp"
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
using ::testing::ElementsAre;
using ::testing::StartsWith;

// Monday 2026-03-09, 08:00 UTC.
const Date monday8(794'736'000.0);
// 86400 seconds is one day and 3600 one hour, so this is 25 hours after `monday8`: Tuesday
// 2026-03-10 at 09:00 UTC. Wednesday's constant below is 49 hours after it.
const Date tuesday9 = monday8.addingTimeInterval(86400 + 3600);
const Date wednesday9 = monday8.addingTimeInterval(2 * 86400 + 3600);

// Runs the scheduler against a recording notification center and a scripted model, with the time
// starting at `monday8`. A test sets up calendars, the preference switch, pending requests or
// model replies, calls `run()`, then reads back `pending()` and `model->prompts`.
class MorningOverviewSchedulerTest : public Platform::FeatureTest {
 protected:
  // The steps build on each other: the manager wraps the center, and pinning the dependencies
  // needs both the manager and the model. The zone and locale are fixed first because the expected
  // times and the weekday names in the prompts are written for UTC and English.
  MorningOverviewSchedulerTest() {
    loadEnglishStrings();
    Platform::TimeZone::setProcessDefault(Platform::TimeZone::utc());
    Platform::Locale::setProcessDefault(Platform::Locale("en_US"));
    center = Testing::recordingCenter(monday8, clock);
    manager = NotificationManager::make(center);
    Testing::pinSchedulerDependencies(monday8, manager, model);
    // Answers the requests for which a test has queued nothing in `model->replies`, which is why
    // Tuesday and Wednesday can end up with the same text.
    model->defaultReply = R"({"title":"Busy Tuesday","body":"Two things matter today."})";
  }
  // Puts back the locale alone; the process time zone stays at UTC after the test.
  ~MorningOverviewSchedulerTest() override { Platform::Locale::setProcessDefault(std::nullopt); }

  // Drives one whole personalization pass. The 26 seconds are one more than the 25 that the held
  // reply in the table below has to outlast, so a pass that waits for such a reply still ends.
  void run() {
    Testing::runPastTimeOut(loop, *clock, scheduler.personalizeUpcoming(), 26s);  // past a held reply's time-out
  }

  // For tests that loop over cases within one fixture: an overview written for one case would
  // otherwise be found, and possibly kept, by the next.
  void clearPending() { Testing::clearPending(*center); }

  // A snapshot keyed by identifier. The map sorts its keys, so the identifiers can be compared in
  // a fixed order whatever order they were added in. It does not follow later changes, so call it
  // again after another run.
  std::map<std::string, Platform::NotificationRequest> pending() const {
    std::map<std::string, Platform::NotificationRequest> byIdentifier;
    for (const auto& request : center->pendingNotificationRequests())
      byIdentifier.emplace(request.identifier, request);
    return byIdentifier;
  }

  // The `userInfo` a model-written overview carries: a boolean marker and the delivery date as ISO
  // 8601 text. Requests with the fixed text have an empty object instead, and the tests tell the
  // two kinds apart by this.
  static Json personalizedInfo(Date date) {
    return Json{{"aiMorningOverview", true},
                {"aiMorningOverviewForDate", Platform::ISO8601DateFormatter().string(date)}};
  }

  std::shared_ptr<Platform::UserNotificationCenter> center;
  std::shared_ptr<NotificationManager> manager;
  // Shared with the pinned dependencies, so prompts recorded during a run can be read here and
  // replies set here reach the scheduler.
  std::shared_ptr<Testing::ScriptedModel> model = std::make_shared<Testing::ScriptedModel>(clock);
  // Constructed before the constructor body pins the dependencies, so the pinned manager and model
  // can reach it only through a lookup made after its construction.
  MorningOverviewPersonalizationScheduler scheduler;
};

TEST_F(MorningOverviewSchedulerTest, AMondayRunKeepsAWeekPendingAndWritesTheNextTwo) {
  // Tuesday's prompt lists Tuesday's event, Wednesday's does not.
  Platform::Shared(SharedKeys::allCalendars)
      .set(Platform::IdentifiedArray<ZelCore::UserCalendar>({ZelCore::UserCalendar(
          ZelCore::AccessRole::owner, "3366FF", "cal", "Calendar", ZelCore::CalendarSource::appleCalendar())}));
  // The event runs from 12:00 to 13:00 UTC on Tuesday, three and four hours after that day's
  // overview is due.
  Platform::Shared(SharedKeys::allEvents)
      .set(Platform::IdentifiedArray<ZelCore::Event>({makeProposedEvent(
          {.id = "k-dentist",
           .eventID = "dentist",
           .calendarID = "cal",
           .color = "#3E95FF",
           .source = ZelCore::CalendarSource::appleCalendar(),
           .title = "Dentist",
           .startDate = tuesday9.addingTimeInterval(3 * 3600),
           .endDate = tuesday9.addingTimeInterval(4 * 3600)})}));
  run();
  auto requests = pending();
  std::vector<std::string> identifiers;
  for (const auto& [identifier, request] : requests)
    identifiers.push_back(identifier);
  // The number is the weekday counted from Sunday as 1, so Monday is 2 and Tuesday 3. Seven days
  // ahead use each number once, and no two requests share an identifier.
  EXPECT_THAT(identifiers, ElementsAre("morningOverview_1", "morningOverview_2", "morningOverview_3",
                                       "morningOverview_4", "morningOverview_5", "morningOverview_6",
                                       "morningOverview_7"));
  // Monday's fires at 09:00 today and keeps its fixed text.
  const auto& monday = requests.at("morningOverview_2");
  EXPECT_EQ(monday.content.userInfo, Json::object());
  EXPECT_NE(monday.content.title, "Busy Tuesday");
  EXPECT_EQ(monday.trigger, Platform::NotificationTrigger(Platform::CalendarNotificationTrigger::matching(
                                monday8.addingTimeInterval(3600), Platform::Calendar::current())));
  // Both days take the default reply, so they differ in their date and trigger but not in their
  // text.
  for (const auto& [identifier, date] :
       std::vector<std::pair<std::string, Date>>{{"morningOverview_3", tuesday9}, {"morningOverview_4", wednesday9}}) {
    SCOPED_TRACE(identifier);
    const auto& request = requests.at(identifier);
    EXPECT_EQ(request.content.title, "Busy Tuesday");
    EXPECT_EQ(request.content.body, "Two things matter today.");
    EXPECT_EQ(request.content.badge, 1);
    EXPECT_EQ(request.content.interruptionLevel, Platform::NotificationInterruptionLevel::active);
    EXPECT_EQ(request.content.userInfo, personalizedInfo(date));
    EXPECT_EQ(request.trigger, Platform::NotificationTrigger(Platform::CalendarNotificationTrigger::matching(
                                   date, Platform::Calendar::current())));
  }
  // The loop above builds its expectation with the same helper, so this literal is what pins the
  // stored date format.
  EXPECT_EQ(personalizedInfo(tuesday9)["aiMorningOverviewForDate"], "2026-03-10T09:00:00Z");
  // An assertion that stops the test, because the lines below index both prompts. They are
  // recorded in date order, Tuesday first.
  ASSERT_EQ(model->prompts.size(), 2U);
  EXPECT_THAT(model->prompts[0],
              StartsWith("You need write short, friendly push notification copy to be delivered on Tuesday.\n"));
  EXPECT_THAT(model->prompts[1], StartsWith("You need write short, friendly push notification copy to be "
                                            "delivered on Wednesday.\n"));
  // Stops at the opening parenthesis, leaving the format of the time to the `DayLines` test.
  EXPECT_THAT(model->prompts[0], ::testing::HasSubstr("- tasks: (none)\n- events:\n  - Dentist ("));
  EXPECT_THAT(model->prompts[1], ::testing::EndsWith("- (no tasks or events found)"));
  EXPECT_EQ(model->instructions.at(0), AIPromptBuilder::assistantPersona());

  // A second run finds both written overviews for their dates and asks the model nothing.
  run();
  // The prompt list was not cleared between the runs, so a total still at 2 means the second run
  // added none.
  EXPECT_EQ(model->prompts.size(), 2U);
  EXPECT_EQ(pending().size(), 7U);
}

// The switch covers the fixed texts as well as the written ones: with it off, the week is not
// filled in and the center stays empty.
TEST_F(MorningOverviewSchedulerTest, SwitchedOffARunChangesNothing) {
  Platform::Shared(SharedKeys::morningOverview).set(false);
  run();
  EXPECT_TRUE(pending().empty());
  EXPECT_TRUE(model->prompts.empty());
}

// Switched off while the model writes: the text that comes is not scheduled, and nothing more is asked.
TEST_F(MorningOverviewSchedulerTest, SwitchedOffDuringTheRunSchedulesNoPersonalizedOverview) {
  model->onRespond = [] { Platform::Shared(SharedKeys::morningOverview).set(false); };
  run();
  // The one prompt is Tuesday's. The switch is looked at again before Wednesday's turn, so that
  // day is never asked for.
  EXPECT_EQ(model->prompts.size(), 1U);
  for (const auto& [identifier, request] : pending()) {
    EXPECT_EQ(request.content.userInfo, Json::object()) << identifier << " personalized after the switch went off";
  }
}

// Filling the week goes by identifier alone. The request planted here differs from the planned one
// in its title and its time, 09:10 instead of 09:00, and still counts as Tuesday's.
TEST_F(MorningOverviewSchedulerTest, APendingOverviewIsLeftWhateverItsText) {
  Platform::NotificationRequest mine;
  mine.identifier = "morningOverview_3";
  mine.content.title = "Mine";
  mine.trigger = Platform::CalendarNotificationTrigger::matching(tuesday9.addingTimeInterval(600),
                                                                 Platform::Calendar::current());
  center->add(std::move(mine));
  // Built from the same start as the scheduler's clock, so its fallback texts can be compared with
  // what gets scheduled.
  const auto plan = RetentionNotificationManager::morningOverviewPlan(monday8, Platform::Calendar::current());
  loop.runToCompletion(scheduler.ensureMorningOverviewScheduledIfMissing(plan));
  const auto requests = pending();
  // The planted request plus the six that were missing.
  EXPECT_EQ(requests.size(), 7U);
  EXPECT_EQ(requests.at("morningOverview_3").content.title, "Mine");
  // The plan counts from 0 and the identifiers from 1, so entry 4 belongs to `morningOverview_5`,
  // Thursday.
  EXPECT_EQ(requests.at("morningOverview_5").content.title, plan.at(4).fallbackTitle);
  EXPECT_EQ(requests.at("morningOverview_5").content.body, plan.at(4).fallbackBody);
}

TEST_F(MorningOverviewSchedulerTest, WithoutAUsableTextTheFixedOneStays) {
  struct Case {
    const char* name;
    // Two levels of optional: an empty outer one makes the model unavailable, while a `Reply`
    // holding `nullopt` is a model that is asked and fails. A second value of `true` holds the
    // reply back until the time-out.
    std::optional<Testing::ScriptedModel::Reply> reply;  // none: the model is unavailable
    std::optional<std::string> title;                     // the written title, else the fixed text stays
    // Whether Tuesday's attempt adds a log entry of its own. Wednesday's scripted failure is
    // counted separately below.
    bool logged;
  };
  // Title and body are trimmed before use, and a body that is blank after trimming makes the whole
  // reply unusable. JSON inside a code fence is not unwrapped. These unusable replies fall back
  // silently; a failed call or a time-out falls back too, but is logged.
  const std::vector<Case> cases = {
      {"trimmed", Testing::ScriptedModel::Reply{R"({"title":"  Hi  ","body":"\n Go. \t"})"}, "Hi", false},
      {"blank body", Testing::ScriptedModel::Reply{R"({"title":"Hi","body":"   "})"}, std::nullopt, false},
      {"fenced", Testing::ScriptedModel::Reply{"```json\n{\"title\":\"Hi\",\"body\":\"Go.\"}\n```"}, std::nullopt,
       false},
      {"failed", Testing::ScriptedModel::Reply{std::nullopt}, std::nullopt, true},
      {"held past 25 s", Testing::ScriptedModel::Reply{R"({"title":"Late","body":"Late."})", true}, std::nullopt,
       true},
      {"unavailable", std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearPending();
    model->prompts.clear();
    model->available = c.reply.has_value();
    // Replies are taken in order, so Tuesday's must be queued before Wednesday's. Clearing first
    // matters after a case that left replies unused, as the unavailable model does.
    model->replies.clear();
    if (c.reply)
      model->replies.push_back(*c.reply);
    model->replies.push_back({std::nullopt});  // Wednesday's fails
    // Created anew for each case and before the run, so the entries read below come from this run
    // alone.
    Platform::LogRecorder log;
    run();
    const auto requests = pending();
    ASSERT_EQ(requests.size(), 7U);
    const auto& tuesday = requests.at("morningOverview_3");
    if (c.title) {
      EXPECT_EQ(tuesday.content.title, *c.title);
      EXPECT_EQ(tuesday.content.body, "Go.");
    } else {
      EXPECT_EQ(tuesday.content.userInfo, Json::object());
      // Checks membership in the pool of fixed titles rather than one particular title.
      EXPECT_THAT(RetentionNotificationManager::morningTitles(), ::testing::Contains(tuesday.content.title));
    }
    EXPECT_EQ(requests.at("morningOverview_4").content.userInfo, Json::object());
    // A failed or timed-out Tuesday does not end the run: Wednesday is still asked, giving 2. An
    // unavailable model is not asked at all.
    EXPECT_EQ(model->prompts.size(), c.reply ? 2U : 0U);
    std::vector<std::string> messages;
    for (const auto& entry : log.entries("AINotifications"))
      messages.push_back(entry.message);
    // The error detail is logged as private, so the recorded message shows a placeholder in its
    // place.
    const std::string failure = "Morning overview personalization failed: <private>";
    if (!c.reply) {
      EXPECT_TRUE(messages.empty());
    } else if (c.logged) {
      EXPECT_THAT(messages, ElementsAre(failure, failure));
    } else {
      EXPECT_THAT(messages, ElementsAre(failure));  // Wednesday's failure only
    }
  }
}

TEST_F(MorningOverviewSchedulerTest, AWrittenOverviewForAnotherDateIsWrittenAgain) {
  struct Case {
    double offset;  // seconds between the pending one's date and the plan's
    bool kept;
  };
  // A pending overview counts as written for the planned date when the two are less than 60
  // seconds apart in either direction: 59 and -59 are kept, exactly 60 is not.
  for (const auto& c : {Case{59, true}, Case{-59, true}, Case{60, false}, Case{-3600, false}}) {
    SCOPED_TRACE(c.offset);
    clearPending();
    model->prompts.clear();
    Platform::NotificationRequest written;
    written.identifier = "morningOverview_3";
    written.content.title = "Earlier text";
    written.content.userInfo = personalizedInfo(tuesday9.addingTimeInterval(c.offset));
    // The trigger is exactly right in each case, even where the stored date is off. With an offset
    // of 60 the overview is still rewritten, which shows that a readable date takes precedence
    // over the trigger.
    written.trigger = Platform::CalendarNotificationTrigger::matching(tuesday9, Platform::Calendar::current());
    center->add(std::move(written));
    run();
    EXPECT_EQ(pending().at("morningOverview_3").content.title, c.kept ? "Earlier text" : "Busy Tuesday");
    // Wednesday has no written overview yet, so it accounts for one prompt each time; the second
    // appears when Tuesday is rewritten.
    EXPECT_EQ(model->prompts.size(), c.kept ? 1U : 2U);
  }
  // Without a readable date the trigger's next firing decides; a fixed-text request is no match.
  clearPending();
  model->prompts.clear();
  Platform::NotificationRequest byTrigger;
  byTrigger.identifier = "morningOverview_3";
  byTrigger.content.title = "Earlier text";
  // "tuesday" does not parse as a date, but the marker is a real boolean. The trigger next fires
  // on Tuesday at 09:00, the planned time, so the text is kept.
  byTrigger.content.userInfo = Json{{"aiMorningOverview", true}, {"aiMorningOverviewForDate", "tuesday"}};
  byTrigger.trigger = Platform::CalendarNotificationTrigger::matching(tuesday9, Platform::Calendar::current());
  center->add(std::move(byTrigger));
  Platform::NotificationRequest marker;
  marker.identifier = "morningOverview_4";
  marker.content.title = "Fixed";
  // Here the marker is the string "true", not a boolean, so the request counts as fixed text. Its
  // trigger matches Wednesday's plan, yet the model's text replaces it.
  marker.content.userInfo = Json{{"aiMorningOverview", "true"}};
  marker.trigger = Platform::CalendarNotificationTrigger::matching(wednesday9, Platform::Calendar::current());
  center->add(std::move(marker));
  run();
  EXPECT_EQ(pending().at("morningOverview_3").content.title, "Earlier text");
  EXPECT_EQ(pending().at("morningOverview_4").content.title, "Busy Tuesday");
}

FollowUpContext::DaySlice morningDay(Date date, std::vector<TaskUtils::TaskSearchHit> tasks,
                              std::vector<EventSearchHit> events = {}) {
  return {.date = date, .tasks = std::move(tasks), .events = std::move(events)};
}

// By default an open task without times. The deadline and reminder are separate so that a case can
// set both and show which one is printed.
TaskUtils::TaskSearchHit morningTask(std::string title, bool done = false, std::optional<Date> deadline = std::nullopt,
                              std::optional<Date> reminder = std::nullopt) {
  TaskUtils::TaskSearchHit hit;
  hit.title = std::move(title);
  hit.done = done;
  hit.deadline = deadline;
  hit.reminder = reminder;
  return hit;
}

EventSearchHit morningEvent(std::string title, Date start, Date end, bool allDay = false) {
  EventSearchHit hit;
  hit.title = std::move(title);
  hit.startDate = start;
  hit.endDate = end;
  hit.isAllDay = allDay;
  return hit;
}

TEST(MorningOverviewPromptTest, DayLines) {
  // These tests use no fixture, so they set the process zone and load the strings themselves.
  Platform::TimeZone::setProcessDefault(Platform::TimeZone::utc());
  loadEnglishStrings();
  const Platform::Locale locale("de_DE");  // a 24-hour short time
  const Date start = tuesday9.addingTimeInterval(-9 * 3600);  // Tuesday 00:00 UTC
  // The window spans one day from the slice's date. It is written at +0000 even in the Berlin
  // case, where the times in parentheses are local.
  const std::string window = "- dateWindow: 2026-03-10 00:00:00 +0000...2026-03-11 00:00:00 +0000";
  struct Case {
    const char* name;
    FollowUpContext::DaySlice slice;
    std::string zone;
    std::string lines;
  };
  // Done tasks are dropped before the limit of four applies: of seven tasks number 2 is done, so
  // 1, 3, 4 and 5 are listed. A deadline wins over a reminder, and 17:00 UTC reads 18:00 in
  // Berlin. "Late night" starts at 23:00 on Monday there, before the day begins, and gets no time;
  // "Ends at midnight" starts at 23:00 UTC, exactly 00:00 Tuesday in Berlin, and gets one. Events
  // keep their given order and also stop at four. With an unknown zone the times read as in UTC,
  // the process default here.
  const std::vector<Case> cases = {
      {"only done tasks", morningDay(start, {morningTask("a", true), morningTask("b", true), morningTask("c", true)}), "UTC",
       "- (no tasks or events found)"},
      {"nothing", morningDay(start, {}), "UTC", "- (no tasks or events found)"},
      {"six open tasks", morningDay(start, {morningTask("1"), morningTask("2", true), morningTask("3"), morningTask("4"), morningTask("5"), morningTask("6"), morningTask("7")}),
       "UTC", "- tasks:\n  - 1\n  - 3\n  - 4\n  - 5\n- events: (none)\n" + window},
      {"labels",
       morningDay(start,
           {morningTask("Both", false, start.addingTimeInterval(17 * 3600), start.addingTimeInterval(8 * 3600)),
            morningTask("Reminder only", false, std::nullopt, start.addingTimeInterval(8.5 * 3600))},
           {morningEvent("Late night", start.addingTimeInterval(-2 * 3600), start.addingTimeInterval(2 * 3600)),
            morningEvent("Holiday", start, start.addingTimeInterval(86400), true),
            morningEvent("Lunch", start.addingTimeInterval(12 * 3600), start.addingTimeInterval(13 * 3600)),
            morningEvent("Ends at midnight", start.addingTimeInterval(-3600), start)}),
       "Europe/Berlin",
       "- tasks:\n  - Both (Deadline: 18:00)\n  - Reminder only (Reminder: 09:30)\n- events:\n  - Late night\n"
       "  - Holiday (All Day)\n  - Lunch (13:00)\n  - Ends at midnight (00:00)\n" +
           window},
      {"five events, an unknown zone",
       morningDay(start, {},
           {morningEvent("e1", start, start), morningEvent("e2", start, start), morningEvent("e3", start, start),
            morningEvent("e4", start, start), morningEvent("e5", start, start)}),
       "Nowhere/Else",
       "- tasks: (none)\n- events:\n  - e1 (00:00)\n  - e2 (00:00)\n  - e3 (00:00)\n  - e4 (00:00)\n" + window},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The locale is passed in, so the result does not depend on the process default, which this
    // test leaves alone.
    EXPECT_EQ(MorningOverviewPrompt::dayLines(c.slice, c.zone, locale), c.lines);
  }
}

TEST(MorningOverviewPromptTest, ThePromptIsTheFixedTextAndTheDayLines) {
  Platform::TimeZone::setProcessDefault(Platform::TimeZone::utc());
  // `prompt()` takes no locale, unlike `dayLines()`, so the process default is set for the call
  // and reset straight after it; no fixture destructor does so here.
  Platform::Locale::setProcessDefault(Platform::Locale("en_US"));
  loadEnglishStrings();
  const Date start = tuesday9.addingTimeInterval(-9 * 3600);
  const std::string prompt = MorningOverviewPrompt::prompt(morningDay(start, {}), "UTC");
  Platform::Locale::setProcessDefault(std::nullopt);
  // Compares the whole text, so a change of wording in the prompt has to be made here too. An
  // empty day ends with the single placeholder line and has no date window.
  EXPECT_EQ(prompt,
            "You need write short, friendly push notification copy to be delivered on Tuesday.\n"
            "Follow this JSON schema: {\"title\": string, \"body\": string}\n"
            "The body should not contain bullet points, it should be a short paragraph.\n"
            "\n"
            "DON'T JUST LIST EVERYTHING, BE USEFUL AND SHORT. DON'T USE EMOJIS\n"
            "Be useful and give slight nudges to ONE OR TWO things that might be happening that day.\n"
            "Examples: \"Good morning! Your biology exam is today and a good number of tasks are due, so take "
            "them one at a time. You have got this.\" or \"Evening reminder: the team meeting is at 2 PM, and the "
            "groceries still need picking up on the way home.\"\n"
            "\n"
            "User's day tasks and events:\n"
            "- (no tasks or events found)");
}

}  // namespace
}  // namespace Vorna
