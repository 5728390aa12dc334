/*
 * Checks the steps that turn an event into a nudge, one at a time and without a scheduler or a
 * model. An event is scored from its keywords and details, the selection turns the score and the
 * lead time into candidates with fire dates, the prompt describes a chosen event in fixed lines,
 * and the parser accepts or refuses the reply. Most inputs come from hit(), which counts hours
 * from one fixed midnight in UTC, so expected times can be read off the arguments. The time zone
 * and the string catalogue are shared by the whole process; a test that changes the zone has to
 * put it back.
 */
#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/EventUtils/EventSearchHit.hpp"
#include "app/Sources/Data/Models/EventNotificationType.hpp"
#include "app/Sources/Intelligence/EventNudgePrompt.hpp"
#include "app/Sources/Intelligence/EventNudgeSelection.hpp"
#include "app/Sources/Intelligence/EventNudgeTextParser.hpp"
#include "app/Sources/Intelligence/EventScoringConfig.hpp"
#include "app/Sources/Intelligence/MorningOverviewNotificationTextParser.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Base/TimeZone.hpp"

namespace Vorna {
namespace {

using Platform::Date;

// 2026-03-10 00:00 UTC.
constexpr double dayStart = 794'793'600.0;

// Makes a search hit from just the fields that scoring, selection and prompt read. Hours may go
// past 24 to reach the next day: 24 + 9 is 09:00 tomorrow.
EventSearchHit hit(std::string title, double startHour = 12, double minutes = 30,
                   std::string notes = "", std::optional<std::string> location = std::nullopt) {
  EventSearchHit event;
  // Both ids are taken from the title before it is moved into the event further down; after the
  // move it could no longer be read.
  event.id = title;
  event.eventID = "ek-" + title;
  event.title = std::move(title);
  event.notes = std::move(notes);
  event.location = std::move(location);
  event.startDate = Date(dayStart + startHour * 3600);
  event.endDate = event.startDate.addingTimeInterval(minutes * 60);
  return event;
}

// A pinned zone and locale keep day borders and hours the same on every machine.
Platform::Calendar utcCalendar() {
  return Platform::Calendar(Platform::TimeZone::utc(), Platform::Locale::enUSPOSIX());
}

TEST(EventScoringTests, KeywordCategoriesCountOnceAndExclusionsWin) {
  struct Case {
    const char* name;
    EventSearchHit event;
    std::int64_t score;
  };
  // Together with the next event this separates the two small bonuses: location and tag give 2, a
  // location alone gives 1. That location is a single space, so scoring does not trim it.
  auto tagged = hit("Quiet thing", 12, 30, "", "Room 4");
  tagged.tags = {"work"};
  auto blank = hit("Quiet thing", 12, 30, "", " ");
  // Keywords match inside words, for good and for ill: "update" counts as "date", "brunch" as
  // "run", and "blockchain" holds the excluded "block". An exclusion sets the score to 0 whatever
  // else matches, and the notes are searched for it as well. A length of 45 minutes or more adds
  // one point, so "Dentist" goes from 14 to 15 there but stays at 14 one second earlier.
  const std::vector<Case> cases = {
      {"meeting and health both hold dentist", hit("Dentist"), 14},
      {"date inside update", hit("Update meeting"), 12},
      {"run inside brunch", hit("Brunch with Sam"), 2},
      {"exam and exam prep", hit("Exam prep"), 14},
      {"a location and a tag", tagged, 2},
      {"a location of spaces counts", blank, 1},
      {"no keyword", hit("Quiet thing"), 0},
      {"busy in the notes", hit("Exam interview", 12, 30, "busy"), 0},
      {"focus time", hit("Focus time"), 0},
      {"ooo lower-cased", hit("OOO"), 0},
      {"out of office", hit("Out of office"), 0},
      {"block inside blockchain", hit("Blockchain meetup"), 0},
      {"exactly 45 minutes", hit("Dentist", 12, 45), 15},
      {"just under 45 minutes", hit("Dentist", 12, 44.0 + 59.0 / 60.0), 14},
      {"capped at 45",
       [] {
         auto e = hit("deadline meeting birthday doctor dinner gym class", 12, 60, "", "Hall");
         e.tags = {"x"};
         return e;
       }(),
       45},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(EventScoringConfig::score(row.event), row.score);
  }
  std::vector<std::size_t> sizes;
  for (const auto& category : EventScoringConfig::categories())
    sizes.push_back(category.keywords.size());
  // Pins the length of each keyword list in category order, so adding or dropping a keyword has to
  // be matched by a change here.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{14, 7, 11, 16, 7, 23, 13}));
}

TEST(EventNudgeSelectionTests, LeadTimeComesFromTheFirstDefaultNotification) {
  using Kind = EventNotificationType::Kind;
  // Lead times are in seconds. An empty setting falls back to 900 s, which differs from a first
  // entry of "at the start", whose lead is a true 0.
  EXPECT_EQ(EventNudgeSelection::leadTime({}), 900.0);
  EXPECT_EQ(EventNudgeSelection::leadTime({Kind::startOfEvent}), 0.0);
  EXPECT_EQ(EventNudgeSelection::leadTime({Kind::fiveMinutesBefore}), 300.0);
  EXPECT_EQ(EventNudgeSelection::leadTime({Kind::tenMinutesBefore}), 600.0);
  EXPECT_EQ(EventNudgeSelection::leadTime({Kind::fifteenMinutesBefore}), 900.0);
  // The first entry decides, not the longest or the shortest: 1200 wins although a 0 follows it.
  EXPECT_EQ(
      EventNudgeSelection::leadTime({EventNotificationType::custom(1200), Kind::startOfEvent}),
      1200.0);
}

TEST(EventNudgeSelectionTests, EventsPassTheRulesInOrderAndTheBestThreeAreKept) {
  // Early enough that the two rows rejected for their hour still fire at least 30 minutes ahead.
  // 05:30 is exactly 1800 s away, so it is the hour that fails, not the minimum lead.
  const Date now(dayStart + 5 * 3600);  // 05:00
  struct Case {
    const char* name;
    EventSearchHit event;
    double leadTime;
    bool chosen;
  };
  auto allDay = hit("Dentist", 12);
  allDay.isAllDay = true;
  auto tentative = hit("Dentist", 12);
  tentative.status = ZelCore::EventStatus::tentative;
  auto cancelled = hit("Dentist", 12);
  cancelled.status = ZelCore::EventStatus::cancelled;
  // The hour that counts is that of the fire time, not of the start. A start at 06:10 fails with a
  // 900 s lead, which gives 05:55, and passes with none. The last four rows use noon and no lead,
  // so time cannot be what rejects them.
  const std::vector<Case> cases = {
      {"fires 05:55, hour 5", hit("Dentist", 6 + 10.0 / 60), 900, false},
      {"fires at its start 06:10", hit("Dentist", 6 + 10.0 / 60), 0, true},
      {"23:59 with no lead", hit("Dentist", 23 + 59.0 / 60), 0, true},
      {"fires 05:30, hour 5", hit("Dentist", 5.75), 900, false},
      {"all-day", allDay, 0, false},
      {"tentative", tentative, 0, false},
      {"cancelled", cancelled, 0, false},
      {"scores below two", hit("Quiet thing", 12), 0, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const FollowUpContext::DaySlice slice{
        .date = Date(dayStart), .tasks = {}, .events = {row.event}};
    const auto chosen = EventNudgeSelection::candidatesForDay(slice, now, utcCalendar(),
                                                              {.leadTime = row.leadTime});
    EXPECT_EQ(chosen.size(), row.chosen ? 1U : 0U);
    // Guarded because a rejected row has no first element to read.
    if (!chosen.empty())
      EXPECT_EQ(chosen[0].fireDate, row.event.startDate.addingTimeInterval(-row.leadTime));
  }

  // Starting shortly after midnight, it would fire on the evening before: outside the window of
  // the day that lists it.
  const FollowUpContext::DaySlice tomorrow{
      .date = Date(dayStart + 86400), .tasks = {}, .events = {hit("Dentist", 24 + 0.1)}};
  EXPECT_TRUE(EventNudgeSelection::candidatesForDay(tomorrow, now, utcCalendar(), {.leadTime = 900})
                  .empty());

  // The minimum lead: exactly 1800 s after now passes, one second less fails.
  const Date noon(dayStart + 12 * 3600);
  // Counts the candidates for an event that starts, and with no lead also fires, the given number
  // of seconds after noon, with noon as the present.
  const auto at = [&](double secondsAfterNoon) {
    auto event = hit("Dentist", 13);
    event.startDate = noon.addingTimeInterval(secondsAfterNoon);
    const FollowUpContext::DaySlice slice{.date = Date(dayStart), .tasks = {}, .events = {event}};
    return EventNudgeSelection::candidatesForDay(slice, noon, utcCalendar(), {.leadTime = 0})
        .size();
  };
  EXPECT_EQ(at(1800), 1U);
  EXPECT_EQ(at(1799), 0U);
  // Forty minutes ahead with a 900 s lead fires in 25 minutes: too soon.
  auto soon = hit("Dentist");
  soon.startDate = noon.addingTimeInterval(40 * 60);
  EXPECT_TRUE(
      EventNudgeSelection::candidatesForDay({.date = Date(dayStart), .tasks = {}, .events = {soon}},
                                            noon, utcCalendar(), {.leadTime = 900})
          .empty());
}

TEST(EventNudgeSelectionTests, OrderIsScoreThenFireTimeThenEventIDAndTodayPrecedesTomorrow) {
  // Midnight as the present leaves every event of the day well ahead, so the minimum lead plays no
  // part in the order.
  const Date now(dayStart);
  auto lateDentist = hit("Dentist", 15);  // 14
  auto earlyDentist = hit("Dentist", 10);
  earlyDentist.eventID = "b";
  auto sameTimeDentist = hit("Dentist", 10);
  sameTimeDentist.eventID = "a";
  // "b" is listed before "a" although both start at 10:00 with equal scores, so list order alone
  // would give the wrong result. Five events compete for three places: the dentist at 15:00 loses
  // to the two earlier ones, and brunch with 2 points drops out.
  const std::vector<EventSearchHit> today = {hit("Brunch with Sam", 9), lateDentist, earlyDentist,
                                             hit("Exam interview call", 16), sameTimeDentist};
  const FollowUpContext::DaySlice todaySlice{.date = Date(dayStart), .tasks = {}, .events = today};
  const auto chosen =
      EventNudgeSelection::candidatesForDay(todaySlice, now, utcCalendar(), {.leadTime = 0});
  ASSERT_EQ(chosen.size(), 3U);
  EXPECT_EQ(chosen[0].event.title, "Exam interview call");
  EXPECT_EQ(chosen[1].event.eventID, "a");
  EXPECT_EQ(chosen[2].event.eventID, "b");
  EXPECT_TRUE(
      EventNudgeSelection::candidatesForDay(todaySlice, now, utcCalendar(), {.maxPerDay = 0})
          .empty());

  auto tomorrowBrunch = hit("Brunch with Sam", 24 + 9);
  const FollowUpContext::DaySlice tomorrowSlice{
      .date = Date(dayStart + 86400), .tasks = {}, .events = {tomorrowBrunch}};
  FollowUpContext context{.today = todaySlice, .tomorrow = tomorrowSlice};
  // The cap holds for each day by itself: three from today and one from tomorrow. Tomorrow's
  // brunch is kept with 2 points, the lowest score that passes, though today's dentist with 14 was
  // dropped.
  const auto both =
      EventNudgeSelection::selectCandidates(context, now, utcCalendar(), {.leadTime = 0});
  ASSERT_EQ(both.size(), 4U);
  EXPECT_EQ(both[3].event.title, "Brunch with Sam");
  EXPECT_EQ(both[3].score, 2);
  // A context without today is valid and gives just tomorrow's candidate.
  context.today.reset();
  EXPECT_EQ(
      EventNudgeSelection::selectCandidates(context, now, utcCalendar(), {.leadTime = 0}).size(),
      1U);
}

TEST(EventNudgePromptTests, GenericTitlesAndImportanceFollowTheirTextRules) {
  struct Case {
    const char* title;
    bool generic;
  };
  // Generic words must stand as whole words, whatever their case: "Focus Time" matches and "focus
  // timer" does not. Accented letters count as letters, so the "lunch" in "Lunchré" does not end
  // at a word border. "1:1" is generic alone or beside another generic word, but "planning" makes
  // the title specific.
  for (const auto& row :
       {Case{"1:1", true}, Case{"1:1 planning", false}, Case{"1:1 lunch", true},
        Case{"Team sync", true}, Case{"Caf\u00e9 lunch", true}, Case{"Lunchr\u00e9", false},
        Case{"Check-in", true}, Case{"!!! ???", false}, Case{"", false}, Case{"Focus Time", true},
        Case{"focus timer", false}}) {
    EXPECT_EQ(EventNudgePrompt::isGenericTitle(row.title), row.generic) << row.title;
  }
  // Unlike generic titles, importance looks for parts of words and ignores case: "example"
  // contains "exam" and "finally" contains "final". Title and notes are both searched.
  EXPECT_EQ(EventNudgePrompt::importance(hit("Walk", 12, 30, "for example")), "high-stakes");
  EXPECT_EQ(EventNudgePrompt::importance(hit("finally free")), "high-stakes");
  EXPECT_EQ(EventNudgePrompt::importance(hit("Walk", 12, 30, "IMPORTANT MEETING")), "high-stakes");
  EXPECT_EQ(EventNudgePrompt::importance(hit("Walk")), "normal");
}

TEST(EventNudgePromptTests, EventLinesAreWrittenExactly) {
  // The locale fixes how the time is written and the zone which hour it shows: 12:00 UTC is 13:00
  // in Berlin on 10 March, before summer time begins.
  const Platform::Locale locale("de_DE");  // a 24-hour short time
  struct Case {
    const char* name;
    EventSearchHit event;
    std::string lines;
  };
  auto recurringLunch = hit("Lunch", 12, 30, "", "Canteen");
  recurringLunch.isRecurring = true;
  // High stakes do not change the tone of a recurring event: it stays "routine recurring" and
  // "understated", even with a title that is not generic.
  auto finalReview = hit("Final review");
  finalReview.isRecurring = true;
  auto negative = hit("Quiet thing");
  negative.endDate = negative.startDate.addingTimeInterval(-600);
  // The notes are trimmed before they are cut, so the result is 180 letters and not two spaces
  // with 178. The title of the same row keeps its outer spaces. Notes made up of spaces count as
  // none and leave the event "sparse".
  const std::string longNotes = "  " + std::string(500, 'n') + "  ";
  const std::vector<Case> cases = {
      {"recurring generic with a location", recurringLunch,
       "- title: Lunch\n- startsAt: 13:00\n- durationMinutes: 30\n- recurrence: recurring\n"
       "- specificity: routine recurring\n- importance: normal\n- toneHint: understated\n- "
       "location: Canteen"},
      {"sparse", hit("Quiet thing"),
       "- title: Quiet thing\n- startsAt: 13:00\n- durationMinutes: 30\n- recurrence: single\n"
       "- specificity: sparse\n- importance: normal\n- toneHint: understated"},
      {"recurring final review", finalReview,
       "- title: Final review\n- startsAt: 13:00\n- durationMinutes: 30\n- recurrence: recurring\n"
       "- specificity: routine recurring\n- importance: high-stakes\n- toneHint: understated"},
      {"specific, notes cut to 180", hit(" Board ", 12, 60, longNotes),
       "- title:  Board \n- startsAt: 13:00\n- durationMinutes: 60\n- recurrence: single\n"
       "- specificity: specific\n- importance: normal\n- toneHint: grounded\n- notes: " +
           std::string(180, 'n')},
      {"generic without details", hit("Coffee"),
       "- title: Coffee\n- startsAt: 13:00\n- durationMinutes: 30\n- recurrence: single\n"
       "- specificity: routine generic\n- importance: normal\n- toneHint: understated"},
      {"notes of spaces only", hit("Quiet thing", 12, 30, " \n "),
       "- title: Quiet thing\n- startsAt: 13:00\n- durationMinutes: 30\n- recurrence: single\n"
       "- specificity: sparse\n- importance: normal\n- toneHint: understated"},
      {"negative duration", negative,
       "- title: Quiet thing\n- startsAt: 13:00\n- durationMinutes: 1\n- recurrence: single\n"
       "- specificity: sparse\n- importance: normal\n- toneHint: understated"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(EventNudgePrompt::describeEvent(row.event, "Europe/Berlin", locale), row.lines);
  }
  struct Duration {
    double seconds;
    const char* minutes;
  };
  // Minutes are rounded down, then raised to at least 1: 119 s gives 1, 120 s gives 2, and 0 s
  // gives 1, as does the negative length above.
  for (const auto& row :
       {Duration{90, "1"}, Duration{119, "1"}, Duration{120, "2"}, Duration{0, "1"}}) {
    auto event = hit("Quiet thing");
    event.endDate = event.startDate.addingTimeInterval(row.seconds);
    EXPECT_THAT(EventNudgePrompt::describeEvent(event, "UTC", locale),
                ::testing::HasSubstr(std::string("\n- durationMinutes: ") + row.minutes + "\n"))
        << row.seconds;
  }
  // A zone that does not exist leaves the start in the system's zone; the other lines hold.
  Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier("Asia/Tokyo"));
  EXPECT_THAT(EventNudgePrompt::describeEvent(hit("Quiet thing"), "Nowhere/Else", locale),
              ::testing::HasSubstr("- startsAt: 21:00\n"));
  // These tests have no fixture that restores the zone, so later tests in the process would
  // otherwise run in Tokyo time.
  Platform::TimeZone::setProcessDefault(Platform::TimeZone::utc());
}

TEST(EventNudgePromptTests, PromptAndInstructionsKeepTheirShape) {
  // With no translations loaded, the key itself serves as the text, which lets the prompt be
  // compared with the key.
  Platform::StringCatalogue::clear();
  const std::string task(EventNudgePrompt::taskKey);
  // The size is in bytes. The last two are the "%@" that the event lines replace, which is why the
  // comparison below takes the first 976 bytes.
  EXPECT_EQ(task.size(), 976U + 2U);  // the task text and its placeholder
  EXPECT_EQ(std::count(task.begin(), task.end(), '\n'), 25);
  EXPECT_THAT(task, ::testing::EndsWith("\n\nEvent details:\n%@"));
  const auto prompt = EventNudgePrompt::nudgePrompt(hit("Quiet thing"), "UTC");
  EXPECT_EQ(prompt,
            task.substr(0, 976) + EventNudgePrompt::describeEvent(hit("Quiet thing"), "UTC",
                                                                  Platform::Locale::current()));
  const std::string instructions = EventNudgePrompt::nudgeInstructions();
  // Line breaks are counted as a cheap guard against a lost or added line in the instructions.
  EXPECT_EQ(std::count(instructions.begin(), instructions.end(), '\n'), 16);
  EXPECT_THAT(instructions,
              ::testing::HasSubstr("\n\nExamples:\n- Bad for a plain lunch event: \""));
  EXPECT_THAT(
      instructions,
      ::testing::HasSubstr("\n- Better for a plain lunch event: {\"title\":\"Lunch\",\"body\":"));
}

TEST(NotificationTextReplyTests, OnlyTheExactObjectWithBothFieldsReads) {
  struct Case {
    const char* name;
    std::string reply;
    std::optional<NotificationTextReply> text;
  };
  // The whole reply must be one JSON object; white space around it is allowed, a fence or another
  // sentence is not. In the raw strings "\n" is a JSON escape, so it turns into a line break on
  // reading and is then trimmed away, which leaves the blank body empty.
  const std::vector<Case> cases = {
      {"exact, trimmed", R"( {"title":"  Lunch ","body":"\n Soon. "} )",
       NotificationTextReply{"Lunch", "Soon."}},
      {"a code fence", "```json\n{\"title\":\"Lunch\",\"body\":\"Soon.\"}\n```", std::nullopt},
      {"a sentence after", R"({"title":"Lunch","body":"Soon."} Enjoy!)", std::nullopt},
      {"no body", R"({"title":"Lunch"})", std::nullopt},
      {"a blank title", R"({"title":"   ","body":"Soon."})", std::nullopt},
      {"a blank body", R"({"title":"Lunch","body":" \n"})", std::nullopt},
      {"a number body", R"({"title":"Lunch","body":3})", std::nullopt},
      {"an array", R"([{"title":"Lunch","body":"Soon."}])", std::nullopt},
      {"empty", "", std::nullopt},
      {"not UTF-8", "{\"title\":\"\xff\",\"body\":\"x\"}", std::nullopt},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(EventNudgeTextParser::parse(row.reply), row.text);
    // Both parsers are held to the same table, so a change to what one accepts has to be made in
    // the other too.
    EXPECT_EQ(MorningOverviewNotificationTextParser::parse(row.reply), row.text);
  }
}

}  // namespace
}  // namespace Vorna
