/*
 * Tests the local calendar control in two stages: its static rules on events built by hand, then
 * the whole control over a real store on a folder of .ics files. A typical store test writes files
 * with put, runs an operation to its end on the test loop and reads the result from the shared
 * "allEvents" list. Fetching and publishing are separate steps: fetchEvents returns a window and
 * applyFetchedEvents puts it into the list. Without the folder watcher a test that changes files
 * calls requestAccess to have them read again, and moves "now" with advance where a repeated read
 * would be refused. The last tests install the control as a dependency, so that CalendarManager
 * works on the same store.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/CalendarManager/CalendarEventField.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/CalendarFetchRange.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/CalendarManager.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Calendar/CalendarFiles/CalendarFileKeys.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccount.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountManager.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/SharedFileLocations.hpp"
#include "app/Sources/Data/Models/StartupKeys.hpp"
#include "app/Sources/Data/TaskUtils/TaskReminderScheduler.hpp"
#include "app/Sources/Data/TaskUtils/TaskReminderSchedulerKey.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Tests/Data/Calendar/AppleCalendarControlTestSupport.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/CalendarStore/CalendarStore.hpp"
#include "platform/CalendarStore/CalendarStoreError.hpp"
#include "platform/Keychain/KeychainKey.hpp"
#include "platform/Keychain/KeychainStore.hpp"
#include "platform/Log/LogRecorder.hpp"

namespace Vorna::Testing {
namespace {

using ZelCore::Event;
using Span = Platform::CalendarSpan;
using Priority = GoogleCalendarRequestPriority;

// Monday 10 June 2024, 10:00 UTC, and the days around it.
const Platform::Date monday = utc(2024, 6, 10, 10);
// Seconds, added to instants. In Berlin no clock change falls in June, so here a step of 86400
// also lands on the same local time of the next day.
constexpr double day = 86400;

// Sorted by bytes, so a check does not depend on the order of the list; capital letters come
// before small ones, which is why "Retitled since" precedes "far" further down.
std::vector<std::string> titles(const std::vector<Event>& events) {
  std::vector<std::string> out;
  for (const auto& event : events) out.push_back(event.title);
  std::ranges::sort(out);
  return out;
}

// Identifier, event identifier and title are all the same text, which lets tests that look at
// titles recognise the event.
Event googleEvent(std::string id, Platform::Date begin) {
  Event event;
  // Copied first, because the next line moves the parameter away; the title is then taken from the
  // member that received it.
  event.id = id;
  event.eventID = std::move(id);
  event.title = event.eventID;
  event.source = ZelCore::CalendarSource::googleCalendar("me@example.com");
  event.startDate = begin;
  event.endDate = begin.addingTimeInterval(3600);
  return event;
}

// Builds an event as the store gives it. Occurrences of one series share the eventID and differ in
// id, which ends in the start as Unix seconds: "single" on that Monday at 10:00 UTC becomes
// "apple:single:1718013600".
Event localEvent(std::string eventID, Platform::Date begin, std::optional<std::string> series = std::nullopt) {
  Event event;
  event.eventID = std::move(eventID);
  // Reads the member and not the parameter, which was moved from on the line above.
  event.id = fmt::format("apple:{}:{}", event.eventID, static_cast<long long>(begin.timeIntervalSince1970()));
  event.title = event.eventID;
  event.source = ZelCore::CalendarSource::appleCalendar();
  event.startDate = begin;
  event.endDate = begin.addingTimeInterval(3600);
  event.recurringEventId = std::move(series);
  return event;
}

// Seven times 24 hours from the given instant, not a calendar week: from Monday 10:00 UTC it runs
// to the next Monday 10:00 UTC.
CalendarFetchRange week(Platform::Date date) { return CalendarFetchRange::customRange(date, date.addingTimeInterval(7 * day)); }

// Takes the messages of the control's own log entries, so that entries logged under other names
// cannot satisfy a check.
std::vector<std::string> messages(const Platform::LogRecorder& log) {
  std::vector<std::string> out;
  for (const auto& entry : log.entries("AppleCalendarControl")) out.push_back(entry.message);
  return out;
}

// An ordered copy, comparable with the expected std::set and printed in a stable order when a
// check fails.
std::set<std::string> sorted(const std::unordered_set<std::string>& values) { return {values.begin(), values.end()}; }

// ---- pure helpers ----

// The read's repeats go through the occurrence table; the plain form compares every pair.
TEST(AppleCalendarControlRules, KeepingTheFirstOfEachOccurrenceEqualsThePairwiseCheckThenTheSets) {
  // 13:00 UTC against 10:00 UTC of the event below: two different starts on the same UTC day. For
  // all-day events that makes them one occurrence, whereas timed events a minute apart, as in the
  // second row, stay two.
  Event allDayLater = localEvent("day", monday.addingTimeInterval(3 * 3600));
  allDayLater.isAllDay = true;
  allDayLater.title = "the same day, later";
  Event allDay = localEvent("day", monday);
  allDay.isAllDay = true;
  Event moved = localEvent("series", monday, "series");
  moved.title = "a second value of the same occurrence";
  const struct {
    const char* name;
    std::vector<Event> events;
  } rows[] = {
      {"nothing", {}},
      {"no repeats", {localEvent("a", monday), localEvent("b", monday), localEvent("a", monday.addingTimeInterval(60))}},
      {"a repeat after others keeps the order of the rest",
       {localEvent("series", monday, "series"), localEvent("b", monday), moved, localEvent("c", monday)}},
      {"an all-day event counts by its UTC day", {allDay, localEvent("x", monday), allDayLater}},
      {"the same identifier from the other provider is another occurrence",
       {googleEvent("a", monday), localEvent("a", monday), googleEvent("a", monday)}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<Event> plain;
    for (const Event& event : row.events) {
      // The reference: an event is kept if no event kept so far is the same occurrence. It takes
      // quadratic time but is plainly right, so the one-pass form is measured against it.
      if (std::ranges::none_of(plain, [&](const Event& kept) { return ZelCore::sameOccurrence(kept, event); })) {
        plain.push_back(event);
      }
    }
    const auto expected = AppleCalendarControl::FetchedOccurrences::of(plain);
    std::vector<Event> onePass = row.events;
    ZelCore::keepFirstOfEachOccurrence(onePass);
    const auto found = AppleCalendarControl::FetchedOccurrences::of(onePass);
    // The vectors are compared in order and by full value. That proves both that the first of
    // several repeats survives and that the others keep their places.
    EXPECT_EQ(onePass, plain);
    EXPECT_EQ(found.identities, expected.identities);
    EXPECT_EQ(found.eventIDs, expected.eventIDs);
  }
}

TEST(AppleCalendarControlRules, RemovalsOfAWindowNameTheCacheEntriesTheFetchLeftNoOccurrenceOf) {
  const Platform::Date begin = monday;
  const Platform::Date end = monday.addingTimeInterval(day);
  // The first four events overlap the window, and the last three must survive every row: one ends
  // exactly where the window begins, one begins exactly where it ends, and one belongs to another
  // provider. Touching an edge is not overlapping.
  const std::vector<Event> held{
      localEvent("single", begin),
      localEvent("series", begin.addingTimeInterval(3600), "series"),
      localEvent("series", begin.addingTimeInterval(7200), "series"),
      localEvent("gone-series", begin.addingTimeInterval(3600), "gone-series"),
      localEvent("before", begin.addingTimeInterval(-3600)),  // ends exactly at the window's start
      localEvent("after", end),                                // starts exactly at its end
      googleEvent("google", begin),
  };
  struct Row {
    const char* name;
    std::vector<Event> fetched;
    // Three levels of removal. The ids name single entries; the event and series identifiers are
    // reported only when the fetch holds no occurrence of them any more. If a continuing series
    // were named there, the cache would lose its occurrences outside the window too.
    std::set<std::string> ids, eventIDs, seriesIDs;
  };
  const Row rows[] = {
      {"an empty fetch removes every local event of the window",
       {},
       {held[0].id, held[1].id, held[2].id, held[3].id},
       {"single", "series", "gone-series"},
       {"series", "gone-series"}},
      {"a deleted occurrence of a continuing series leaves its series in the cache",
       {held[0], held[1], held[3]},
       {held[2].id},
       {},
       {}},
      {"a whole series gone takes its provider and series ids",
       {held[0], held[1], held[2]},
       {held[3].id},
       {"gone-series"},
       {"gone-series"}},
      {"an unchanged window removes nothing", {held[0], held[1], held[2], held[3]}, {}, {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto result = AppleCalendarControl::removeDeletedEvents(held, begin, end,
                                                                  AppleCalendarControl::FetchedOccurrences::of(row.fetched));
    EXPECT_EQ(sorted(result.removedIDs), row.ids);
    EXPECT_EQ(sorted(result.removedEventIDs), row.eventIDs);
    EXPECT_EQ(sorted(result.removedRecurringParentIDs), row.seriesIDs);
    // Each removed id stands for exactly one entry: with an empty fetch 7 - 4 = 3 events remain,
    // the two at the edges and Google's.
    EXPECT_EQ(result.remainingEvents.size(), held.size() - row.ids.size());
    EXPECT_TRUE(std::ranges::any_of(result.remainingEvents, [](const Event& e) { return e.source.isGoogle(); }));
  }
}

TEST(AppleCalendarControlRules, DayRemovalsCompareOnlyTheGivenDays) {
  const std::vector<Event> held{localEvent("mon", monday), localEvent("tue", monday.addingTimeInterval(day)),
                                localEvent("fri", monday.addingTimeInterval(4 * day))};
  // Berlin is two hours ahead of UTC in June, so its Monday begins at 22:00 UTC on Sunday.
  const Platform::Date mondayStart = utc(2024, 6, 9, 22);  // Berlin midnight
  // Two separate days, both with nothing found. Tuesday lies between them; treating the windows as
  // one span from the first start to the last end would wrongly drop "tue" as well.
  const std::vector<AppleCalendarControl::DayWindow> windows{
      {mondayStart, mondayStart.addingTimeInterval(day), {}},
      {mondayStart.addingTimeInterval(4 * day), mondayStart.addingTimeInterval(5 * day), {}}};
  const auto result = AppleCalendarControl::removeVanishedDayEvents(held, windows);
  EXPECT_EQ(sorted(result.removedEventIDs), (std::set<std::string>{"mon", "fri"}));
  ASSERT_EQ(result.remainingEvents.size(), 1u);
  EXPECT_EQ(result.remainingEvents[0].eventID, "tue");
}

TEST(AppleCalendarControlRules, ARefreshedEventKeepsTheIdOfTheEntryItReplaces) {
  Event old = localEvent("old-uid", monday);
  old.id = "kept-id";
  Event refreshed = localEvent("new-uid", monday);
  refreshed.title = "Renamed";
  // The refreshed event has a new eventID, so it can be matched only through "old-uid", the
  // identifier it had before. The entry is replaced in its place, at index 1, and takes over the
  // id already in the list.
  const auto [list, changed] =
      AppleCalendarControl::mergeRefreshedEvent({googleEvent("g", monday), old}, refreshed, "old-uid", "");
  EXPECT_TRUE(changed);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].id, "kept-id");
  EXPECT_EQ(list[1].title, "Renamed");
}

TEST(AppleCalendarControlRules, RepeatLinesBecomeStoreRulesKeepingTheirEnd) {
  using Parts = AppleCalendarControl::RecurrenceParts;
  using R = ZelCore::Recurrence;
  // Weekdays are counted from Sunday as 1, so Friday becomes 6, and "last" becomes the set
  // position -1. The rows further down follow the same count: Monday 2, Tuesday 3, Wednesday 4.
  EXPECT_EQ(AppleCalendarControl::yearlyRecurrenceParts(
                R::YearlyNthWeekday{11, R::OrdinalPosition::last, ZelCore::Weekday::friday}),
            (Parts{.daysOfTheWeek = std::vector{6}, .monthsOfTheYear = std::vector{11}, .setPositions = std::vector{-1}}));
  EXPECT_EQ(AppleCalendarControl::monthlyRecurrenceParts(R::MonthlyDayOfMonth{{1, 15}}),
            (Parts{.daysOfTheMonth = std::vector{1, 15}}));
  EXPECT_EQ(AppleCalendarControl::monthlyRecurrenceParts(std::nullopt), Parts{});

  // The fields after "made" are compared only for lines that give a rule; the refused rows leave
  // them at their defaults.
  struct Row {
    const char* name;
    const char* line;
    bool made;
    Platform::RecurrenceFrequency frequency = Platform::RecurrenceFrequency::daily;
    int interval = 1;
    std::vector<int> weekdays = {};
    int count = 0;
    bool until = false;
  };
  using F = Platform::RecurrenceFrequency;
  const Row rows[] = {
      {"every other Monday and Wednesday", "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE", true, F::weekly, 2, {2, 4}},
      {"a count stays", "RRULE:FREQ=WEEKLY;BYDAY=TU;COUNT=5", true, F::weekly, 1, {3}, 5},
      {"an end date stays", "RRULE:FREQ=DAILY;UNTIL=20240701T000000Z", true, F::daily, 1, {}, 0, true},
      {"no count below one", "RRULE:FREQ=DAILY;COUNT=0", false},
      {"no interval beyond what libical keeps", "RRULE:FREQ=DAILY;INTERVAL=40000", false},
      {"an unreadable line", "RRULE:FREQ=SOMETIMES", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto rule = AppleCalendarControl::makeRecurrenceRule(row.line);
    // Has to stop the test on a mismatch, since the lines after the check read the rule.
    ASSERT_EQ(rule.has_value(), row.made);
    if (!rule) continue;
    EXPECT_EQ(rule->frequency, row.frequency);
    EXPECT_EQ(rule->interval, row.interval);
    std::vector<int> weekdays;
    for (const auto& d : rule->daysOfTheWeek) weekdays.push_back(d.dayOfTheWeek);
    EXPECT_EQ(weekdays, row.weekdays);
    // Zero stands for "no count", so a rule that ends by date and one that never ends both expect
    // 0 here. The next line tells these two apart.
    EXPECT_EQ(rule->recurrenceEnd ? rule->recurrenceEnd->occurrenceCount : 0, row.count);
    EXPECT_EQ(rule->recurrenceEnd && rule->recurrenceEnd->endDate.has_value(), row.until);
  }
}

// ---- over a real store ----

TEST_F(AppleCalendarControlTest, ASeriesGivesOneEventPerOccurrenceAndLookUpsFindTheOneAsked) {
  // Twelve daily occurrences from 10 to 21 June, more than the three read below, so the look-ups
  // have to go beyond what the range returned.
  put("personal", "daily.ics", vcalendar(vevent("daily", monday, 1, "RRULE:FREQ=DAILY;COUNT=12\r\n")));
  // The fourth occurrence starts exactly at the end of this range and is left out: the end is
  // exclusive.
  const auto events = run(control().eventsInRange(monday, monday.addingTimeInterval(3 * day)));
  ASSERT_EQ(events.size(), 3u);
  for (std::size_t index = 0; index < events.size(); ++index) {
    const Platform::Date begin = monday.addingTimeInterval(static_cast<double>(index) * day);
    EXPECT_EQ(events[index].id, fmt::format("apple:daily:{}", static_cast<long long>(begin.timeIntervalSince1970())));
    EXPECT_EQ(events[index].eventID, "daily");
    // The start the rule gave the occurrence is kept beside its current start; later edits and
    // deletions use it to say which occurrence they mean.
    EXPECT_EQ(events[index].originalStartTime, begin);
  }
  const Platform::Date tenth = monday.addingTimeInterval(9 * day);
  EXPECT_EQ(run(control().findEvent("daily", tenth))->startDate, tenth);
  EXPECT_EQ(run(control().findEvent("daily"))->startDate, monday) << "without an occurrence: the series' first";
  // The date given is 11:00, an hour after the start. This look-up still arrives at the occurrence
  // of that day, where findEvent above was given the exact start.
  EXPECT_EQ(run(control().findOccurrence("daily", tenth.addingTimeInterval(3600)))->startDate, tenth);
  // The recorder has to exist before the call whose message it should catch. The message shows a
  // placeholder in place of the identifier.
  const Platform::LogRecorder log;
  EXPECT_FALSE(run(control().findEvent("missing")).has_value());
  EXPECT_THAT(messages(log), testing::Contains("EKEvent with ID <private> not found"));
}

TEST_F(AppleCalendarControlTest, AWindowIsPublishedAndWhatTheStoreLostLeavesIt) {
  const auto series = put("personal", "daily.ics", vcalendar(vevent("daily", monday, 1, "RRULE:FREQ=DAILY;COUNT=5\r\n")));
  const auto single = put("personal", "single.ics", vcalendar(vevent("single", monday.addingTimeInterval(2 * 3600), 1)));
  // One event from another provider stands in the list from the start. It is counted in the totals
  // below and has to outlast both publishes.
  setAllEvents({googleEvent("google", monday)});
  auto fetched = run(control().fetchEvents(week(monday), Priority::userInitiated));
  ASSERT_TRUE(fetched);
  // Five occurrences of the series and the single event.
  EXPECT_EQ(fetched->size(), 6u);
  EXPECT_EQ(allEvents().size(), 1u) << "an awaited fetch publishes nothing itself";
  EXPECT_FALSE(run(control().fetchEvents(week(monday), Priority::userInitiated))) << "the same window within 5 s";
  run(control().applyFetchedEvents(*fetched, monday, monday.addingTimeInterval(7 * day)));
  // The six fetched events join Google's one.
  EXPECT_EQ(allEvents().size(), 7u);

  // Another program deletes the single event and the third occurrence of the series.
  std::filesystem::remove(single);
  put("personal", "daily.ics",
      vcalendar(vevent("daily", monday, 1, "RRULE:FREQ=DAILY;COUNT=5\r\nEXDATE:" + icalUTC(monday.addingTimeInterval(2 * day)) + "\r\n")));
  // Takes "now" past the 5 s in which the same window is refused.
  advance(6);
  run(control().requestAccess());  // resets the store
  fetched = run(control().fetchEvents(week(monday), Priority::userInitiated));
  ASSERT_TRUE(fetched);
  run(control().applyFetchedEvents(*fetched, monday, monday.addingTimeInterval(7 * day)));
  const auto events = allEvents();
  // Four occurrences are left of the series, and Google's event makes five.
  EXPECT_EQ(events.size(), 5u);
  EXPECT_TRUE(std::ranges::none_of(events, [](const Event& e) { return e.eventID == "single"; }));
  EXPECT_TRUE(std::ranges::none_of(events, [&](const Event& e) { return e.startDate == monday.addingTimeInterval(2 * day); }))
      << "the deleted occurrence goes although its series continues";
  EXPECT_TRUE(std::ranges::any_of(events, [](const Event& e) { return e.source.isGoogle(); }));
  static_cast<void>(series);
}

// The shown week comes from the files the last run's index cannot rule out, before the store reads
// every file: the same events the full read gives, also for files changed since, whatever the last
// run's cache still held; the windows of the full reads replace it after.
TEST_F(AppleCalendarControlTest, TheShownWeekIsPublishedBeforeTheFullReadAsTheFullReadGivesIt) {
  // With an index file set, the store notes on disk which files matter for which time, and a later
  // run can use that before reading everything.
  auto indexed = settings();
  indexed.indexFile = home.path() / "calendar-index";
  const Platform::Date tuesday = monday.addingTimeInterval(day);
  put("personal", "in.ics", vcalendar(vevent("in", tuesday, 1)));
  put("personal", "retitled.ics", vcalendar(vevent("retitled", tuesday.addingTimeInterval(3 * 3600), 1)));
  // Lies 60 days ahead, in August, when the index is written. Its later move into the week is
  // noticed only if a changed file is not judged by its old index entry.
  put("personal", "far.ics", vcalendar(vevent("far", monday.addingTimeInterval(60 * day), 1)));
  put("personal", "gone.ics", vcalendar(vevent("gone", tuesday.addingTimeInterval(5 * 3600), 1)));
  // Starts 68 days earlier, on Wednesday 3 April, and repeats without end, so one occurrence falls
  // on Wednesday 12 June. Judging the file by its first date alone would leave it out of the early
  // week.
  put("work", "weekly.ics", vcalendar(vevent("weekly", monday.addingTimeInterval(-68 * day), 1, "RRULE:FREQ=WEEKLY\r\n")));
  restart(indexed);
  run(control().eventsInRange(monday, monday.addingTimeInterval(7 * day)));  // the last run's full read
  ASSERT_TRUE(std::filesystem::exists(indexed.indexFile));

  // Since then another program moved one event into the week, retitled one and deleted one; the
  // last run's cache still has the old ones.
  auto cached = run(control().eventsInRange(monday, monday.addingTimeInterval(7 * day)));
  // Now on Tuesday at 17:00 UTC, inside the shown days.
  put("personal", "far.ics", vcalendar(vevent("far", tuesday.addingTimeInterval(7 * 3600), 1)));
  put("personal", "retitled.ics",
      vcalendar(vevent("retitled", tuesday.addingTimeInterval(3 * 3600), 1, "", "Retitled since")));
  std::filesystem::remove(root() / "personal" / "gone.ics");
  // The list starts with what the old run knew, including the old title and the deleted event, so
  // the early publish has to correct it and not merely add to it.
  setAllEvents(cached);

  // The new run: its first operation publishes the shown week before it reads every file.
  restart(indexed);
  const Platform::Calendar calendar = Platform::Calendar::autoupdatingCurrent();
  const Platform::Date from = calendar.startOfDay(tuesday), to = from.addingTimeInterval(4 * day);
  // Cuts a list to what overlaps the days, with both edges exclusive, and orders it by id. Two
  // lists that arose in different ways can then be compared directly.
  const auto inDays = [&](std::vector<Event> events) {
    std::erase_if(events, [&](const Event& e) { return !(e.startDate < to && e.endDate > from); });
    std::ranges::sort(events, {}, &Event::id);
    return events;
  };
  // Set to false beforehand, so that the check below shows the early publish leaving it alone.
  Platform::Shared(SharedKeys::finishedLocalEventsLoad).set(false);
  const auto full = run(control().eventsInRange(from, to));
  // Reading a range returns its events without publishing them, so what stands in the list now
  // came from the early publish that ran ahead of the full read.
  const auto early = inDays(allEvents());
  EXPECT_EQ(early, inDays(full));
  // "gone" is missing although the old list held it, and "far" is there although the index placed
  // it in August.
  EXPECT_THAT(titles(early), testing::ElementsAre("Retitled since", "far", "in", "weekly"));
  EXPECT_FALSE(Platform::Shared(SharedKeys::finishedLocalEventsLoad).value()) << "the early week is no full load";

  // A change after the early read: the full read's window replaces what the early one published.
  put("personal", "in.ics", vcalendar(vevent("in", tuesday, 1, "", "In, later")));
  advance(6);
  run(control().requestAccess());
  auto fetched = run(control().fetchEvents(week(monday), Priority::userInitiated));
  ASSERT_TRUE(fetched);
  run(control().applyFetchedEvents(*fetched, monday, monday.addingTimeInterval(7 * day)));
  EXPECT_THAT(titles(inDays(allEvents())), testing::ElementsAre("In, later", "Retitled since", "far", "weekly"));
  EXPECT_TRUE(Platform::Shared(SharedKeys::finishedLocalEventsLoad).value());

  // Without an index (the first run, or a store told of none) nothing is published early.
  std::filesystem::remove(indexed.indexFile);
  // Emptied first, so that any event found in the list afterwards would have to come from an early
  // publish.
  setAllEvents({});
  restart(indexed);
  // The read itself still finds the events; the empty list below is therefore not due to an empty
  // folder.
  EXPECT_FALSE(run(control().eventsInRange(from, to)).empty());
  EXPECT_TRUE(allEvents().empty());
}

TEST_F(AppleCalendarControlTest, PublishingAWindowEqualsRemovingWhatVanishedThenMerging) {
  const Platform::Date end = monday.addingTimeInterval(day);
  const Event single = localEvent("single", monday);
  const Event series = localEvent("series", monday.addingTimeInterval(3600), "series");
  // The same eventID and start under a different id. A list keyed by id accepts both, while the
  // occurrence check sees one.
  Event sameOccurrence = single;  // another key for the same occurrence
  sameOccurrence.id = "apple:single:other";
  Event retitled = single;
  retitled.title = "retitled";
  // Starts exactly at the end of the window, so a read that does not contain it says nothing about
  // it.
  const Event outside = localEvent("outside", end);
  const Event google = googleEvent("google", monday);
  // Each row gives the list before the publish and the events read. The expected list is computed
  // from the two by the slower plain path, so no result is written out by hand.
  const struct {
    const char* name;
    std::vector<Event> held, fetched;
  } rows[] = {
      {"a steady refetch", {single, series, outside, google}, {single, series}},
      {"a held event the read no longer finds", {single, series, outside}, {single}},
      {"two keys of one occurrence held, both found", {single, sameOccurrence, series}, {single, series}},
      {"a repeated fetched event counts once", {single, series}, {single, single}},
      {"a changed event", {single, series}, {retitled, series}},
      {"a new event", {single}, {single, series}},
      {"a Google event in the window is not the read's", {google}, {}},
      {"an empty read", {single, series, google}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<Event> fetched = row.fetched;
    ZelCore::keepFirstOfEachOccurrence(fetched);
    const auto found = AppleCalendarControl::FetchedOccurrences::of(fetched);
    // The plain path: a list holding every fetched event as it is, with nothing of the window
    // vanished, stays as it is; else what vanished goes and the fetched events are merged in.
    const auto removal = AppleCalendarControl::removeVanishedDayEvents(row.held, {{monday, end, found}});
    std::vector<Event> expected = row.held;
    // Compares whole events and not identities: "retitled" is the same occurrence as "single" but
    // not an equal value, so that row goes on to the merge.
    const bool allHeld = std::ranges::all_of(fetched, [&](const Event& event) {
      return std::ranges::find(row.held, event) != row.held.end();
    });
    if (!allHeld || removal.remainingEvents.size() != row.held.size()) {
      // Removal comes before the merge: the fetched events are then merged into a list from which
      // the vanished ones have already gone.
      expected = removal.remainingEvents;
      ZelCore::mergeByIdentity(expected, fetched);
    }
    setAllEvents(row.held);
    run(control().applyFetchedEvents(row.fetched, monday, end));
    EXPECT_EQ(allEvents(), expected);
    // The second publish of the same read must change nothing, whether or not the control
    // remembers the first one.
    run(control().applyFetchedEvents(row.fetched, monday, end));
    EXPECT_EQ(allEvents(), expected) << "the same read again";
  }
  // A steady window, then an entry of it that the next read does not find: the list changed in
  // between, so what the steady publish knew of the window no longer holds.
  setAllEvents({single, series});
  run(control().applyFetchedEvents({single, series}, monday, end));
  // Puts an event into the window that the read does not know. A publish that trusted its memory
  // of the identical read before would leave it there; the next one has to remove it.
  Platform::Shared(SharedKeys::allEvents).withLock([&](auto& events) { events.upsert(localEvent("added", monday)); });
  run(control().applyFetchedEvents({single, series}, monday, end));
  EXPECT_EQ(allEvents(), (std::vector<Event>{single, series}));
}

// The same read published again, whatever happens in between: each publish equals the plain
// computation on the list as it then stands.
TEST_F(AppleCalendarControlTest, ARepeatedReadPublishesAsTheFirstDid) {
  const Platform::Date end = monday.addingTimeInterval(day);
  const Event single = localEvent("single", monday);
  const Event series = localEvent("series", monday.addingTimeInterval(3600), "series");
  Event retitled = single;
  retitled.title = "retitled";
  const Event added = localEvent("added", monday.addingTimeInterval(7200));
  const Event google = googleEvent("google", monday);
  // The expected result as a function of the list at that moment and the read. It removes repeats
  // from the read, takes away what vanished from the window and merges the rest. If every read
  // event is already held unchanged and nothing vanished, it returns the list untouched, order
  // included.
  const auto plain = [&](const std::vector<Event>& held, std::vector<Event> fetched) {
    ZelCore::keepFirstOfEachOccurrence(fetched);
    const auto found = AppleCalendarControl::FetchedOccurrences::of(fetched);
    const auto removal = AppleCalendarControl::removeVanishedDayEvents(held, {{monday, end, found}});
    const bool allHeld = std::ranges::all_of(
        fetched, [&](const Event& event) { return std::ranges::find(held, event) != held.end(); });
    if (allHeld && removal.remainingEvents.size() == held.size()) return held;
    std::vector<Event> merged = removal.remainingEvents;
    ZelCore::mergeByIdentity(merged, fetched);
    return merged;
  };
  // Changes the shared list directly, behind the control's back: an event with a known id replaces
  // its entry, any other is added.
  const auto write = [](const Event& event) {
    Platform::Shared(SharedKeys::allEvents).withLock([&](auto& events) { events.upsert(event); });
  };
  const struct {
    const char* name;
    // The rows combine a change of the list with a change of the read, since whatever is
    // remembered of the first publish can be outdated by either one.
    std::function<void()> between;  // a change of "allEvents" after the first publish
    std::vector<Event> again;       // the second read
  } rows[] = {
      {"the same read, nothing in between", [] {}, {single, series}},
      {"an entry of the read changed in the list", [&] { write(retitled); }, {single, series}},
      {"an entry added to the window", [&] { write(added); }, {single, series}},
      {"the list set anew with the same events", [&] { setAllEvents({single, series, google}); }, {single, series}},
      {"a changed event in the read", [] {}, {retitled, series}},
      {"the read in another order", [] {}, {series, single}},
      {"the read with a repeat", [] {}, {single, series, single}},
      {"a shorter read", [] {}, {single}},
      {"an empty read", [] {}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    setAllEvents({single, series, google});
    run(control().applyFetchedEvents({single, series}, monday, end));
    // Confirms the common starting point: a read that finds just what the list holds leaves it as
    // it was, Google's event included.
    ASSERT_EQ(allEvents(), (std::vector<Event>{single, series, google}));
    row.between();
    // Computed after the change and before the second publish, so it describes the list the
    // control is about to meet.
    const auto expected = plain(allEvents(), row.again);
    run(control().applyFetchedEvents(row.again, monday, end));
    EXPECT_EQ(allEvents(), expected);
    // And once more, now that the second read may be the one remembered.
    run(control().applyFetchedEvents(row.again, monday, end));
    EXPECT_EQ(allEvents(), plain(expected, row.again));
  }
}

// Covers a refresh by days, which differs from a window fetch in two ways: it publishes by itself,
// and it reads the named days without those between them.
TEST_F(AppleCalendarControlTest, TheDayRefreshReadsOnlyTheGivenDays) {
  put("personal", "mon.ics", vcalendar(vevent("mon", monday, 1)));
  put("personal", "tue.ics", vcalendar(vevent("tue", monday.addingTimeInterval(day), 1)));
  const auto friday = put("personal", "fri.ics", vcalendar(vevent("fri", monday.addingTimeInterval(4 * day), 1)));
  // An entry that no file backs. Had Tuesday been read, it would go and "tue" would take its
  // place.
  const Event stale = localEvent("tue-stale", monday.addingTimeInterval(day));
  setAllEvents({stale, googleEvent("google", monday.addingTimeInterval(4 * day))});
  // The days are given out of order and by arbitrary times within them, Friday 15:00 UTC first.
  // The last argument is the number of seconds within which the same days are not read again.
  control().refreshDisplayedEvents({monday.addingTimeInterval(4 * day + 5 * 3600), monday}, Platform::TaskPriority::low,
                                   20);
  loop.runUntilIdle();
  EXPECT_EQ(titles(allEvents()), (std::vector<std::string>{"fri", "google", "mon", "tue-stale"}))
      << "Tuesday lies in the span but was not read";

  // Friday alone is another window: it runs, and the event deleted there goes; Google's stays.
  std::filesystem::remove(friday);
  // Without the watcher the store does not learn of the deleted file by itself; this makes it read
  // the folder again.
  run(control().requestAccess());
  const Platform::Date fridayNoon = monday.addingTimeInterval(4 * day + 2 * 3600);
  control().refreshDisplayedEvents({fridayNoon}, Platform::TaskPriority::low, 20);
  loop.runUntilIdle();
  EXPECT_EQ(titles(allEvents()), (std::vector<std::string>{"google", "mon", "tue-stale"}));

  // Back in the folder: the same day within 20 s is refused, after 20 s it is read.
  put("personal", "fri.ics", vcalendar(vevent("fri", monday.addingTimeInterval(4 * day), 1)));
  run(control().requestAccess());
  // Five seconds after the last read of Friday is less than 20, so the file put back stays unseen
  // and the list keeps its three events.
  advance(5);
  control().refreshDisplayedEvents({fridayNoon}, Platform::TaskPriority::low, 20);
  loop.runUntilIdle();
  EXPECT_EQ(allEvents().size(), 3u);
  // 5 + 16 = 21 seconds since that read, so the refresh runs and "fri" becomes the fourth event.
  advance(16);
  control().refreshDisplayedEvents({fridayNoon}, Platform::TaskPriority::low, 20);
  loop.runUntilIdle();
  EXPECT_EQ(allEvents().size(), 4u);
}

TEST_F(AppleCalendarControlTest, AnotherProgramsEditReachesTheShownDaysAtMostEveryTwentySeconds) {
  put("personal", "one.ics", vcalendar(vevent("one", monday, 1)));
  auto watching = settings();
  // The fixture's settings turn the folder watcher off; here it is what is being tested, so the
  // control is started again with it on.
  watching.watch = true;
  restart(watching);
  // The watcher refreshes the shown days, so the test has to say which they are before anything
  // changes.
  Platform::Shared(SharedKeys::displayStartDate).set(monday);
  Platform::Shared(SharedKeys::displayEndDate).set(monday.addingTimeInterval(day));
  ASSERT_TRUE(run(control().requestAccess()));

  // The wait takes real time, which the watcher needs, but the test's "now" stands still
  // meanwhile. The 20 s between reads are measured on the time moved by advance.
  put("personal", "one.ics", vcalendar(vevent("one", monday, 1, "", "Edited")));
  EXPECT_TRUE(waitForTitle("Edited"));
  EXPECT_EQ(allEvents().size(), 1u);

  advance(5);
  put("personal", "one.ics", vcalendar(vevent("one", monday, 1, "", "Again")));
  // 800 ms is longer than the 0.3 s the watcher waits for a burst of changes to end, so it has had
  // time to report the edit; the refusal comes from the limit.
  EXPECT_FALSE(waitForTitle("Again", std::chrono::milliseconds(800))) << "the shown days were read less than 20 s ago";
  advance(16);
  // Now 21 seconds after the last read. A change to another file sets off the next one, and the
  // title "Again", refused before, arrives with it.
  put("personal", "two.ics", vcalendar(vevent("two", monday.addingTimeInterval(3600), 1)));
  EXPECT_TRUE(waitForTitle("two"));
  EXPECT_EQ(titles(allEvents()), (std::vector<std::string>{"Again", "two"}));
}

// A file that cannot be read is listed with its calendar and why, untouched, until it changes; the
// calendar's other events stay.
TEST_F(AppleCalendarControlTest, UnreadableFilesAreListedWithTheirCalendarUntilTheyChange) {
  put("personal", "displayname", "Personal");
  put("personal", "one.ics", vcalendar(vevent("one", monday, 1)));
  // The first 40 characters end long before the closing line of the calendar, so the text cannot
  // be parsed as a whole.
  const std::string cut = vcalendar(vevent("two", monday, 1)).substr(0, 40);
  const auto broken = put("personal", "broken.ics", cut);
  // One megabyte over the limit named in the reason below. This folder has no name file, so its
  // calendar is called after the folder.
  put("work", "big.ics", std::string(11 * 1024 * 1024, 'x'));
  ASSERT_TRUE(run(control().requestAccess()));
  run(control().fetchCalendars());
  const auto listed = Platform::Shared(CalendarFileKeys::unreadableFiles).value();
  // A size mismatch has to stop the test, as the lines below index both entries.
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].fileName, "broken.ics");
  EXPECT_EQ(listed[0].calendarTitle, "Personal");
  EXPECT_EQ(listed[0].calendarID, "personal");
  EXPECT_FALSE(listed[0].reason.empty());
  EXPECT_EQ(listed[1].fileName, "big.ics");
  EXPECT_EQ(listed[1].calendarTitle, "work") << "a calendar without a name goes by its folder's";
  EXPECT_EQ(listed[1].reason, "The file is larger than 10 MB.");
  const auto fetched = run(control().fetchEvents(week(monday), Priority::userInitiated));
  ASSERT_TRUE(fetched.has_value());
  // The broken file costs its own event only; its neighbour in the same calendar is still read.
  EXPECT_EQ(titles(*fetched), std::vector<std::string>{"one"});
  EXPECT_EQ(Platform::Testing::readAll(broken), cut) << "the file is left as it is";

  // Both ways off the list in one step: one file becomes readable, the other is removed.
  put("personal", "broken.ics", vcalendar(vevent("two", monday, 1)));
  std::filesystem::remove(root() / "work" / "big.ics");
  run(control().requestAccess());
  run(control().fetchCalendars());
  EXPECT_TRUE(Platform::Shared(CalendarFileKeys::unreadableFiles).value().empty());
}

TEST_F(AppleCalendarControlTest, CalendarsKeepTheUsersVisibilityAndDeletedOnesLeave) {
  put("personal", "displayname", "Personal");
  put("work", "displayname", "Work");
  ASSERT_TRUE(run(control().requestAccess()));
  auto listed = run(control().fetchCalendars());
  ASSERT_EQ(listed.size(), 2u);
  Platform::Shared(SharedKeys::allCalendars).withLock([](auto& calendars) {
    // The visibility is the user's choice and exists only in the shared list, not in the folder.
    // The next fetch has to carry it over when it replaces the calendar's title.
    calendars.findMutable("work")->isVisible = false;
    calendars.append(ZelCore::UserCalendar(ZelCore::AccessRole::owner, "FF0000", "g1", "Google",
                                           ZelCore::CalendarSource::googleCalendar("me@example.com")));
  });
  // A rename and a deletion happen together, so the fetch has to update one entry, drop one and
  // leave Google's alone.
  put("work", "displayname", "Office");
  std::filesystem::remove_all(root() / "personal");
  run(control().requestAccess());
  listed = run(control().fetchCalendars());
  // The returned list holds the folder's calendars alone, while the shared list also keeps the
  // other provider's; hence one here and two below.
  ASSERT_EQ(listed.size(), 1u);
  const auto calendars = Platform::Shared(SharedKeys::allCalendars).value();
  ASSERT_EQ(calendars.size(), 2u) << "the deleted calendar left; Google's stays";
  EXPECT_EQ(calendars.find("work")->title, "Office");
  EXPECT_FALSE(calendars.find("work")->isVisible);
  EXPECT_NE(calendars.find("g1"), nullptr);
}

// A draft with its optional fields filled in has to come back the same after it went through the
// file.
TEST_F(AppleCalendarControlTest, ANewEventKeepsItsFieldsAndItsCount) {
  put("personal", "displayname", "Personal");
  Event draft;
  draft.calendarID = "personal";
  draft.title = "Standup";
  draft.startDate = monday;
  draft.endDate = monday.addingTimeInterval(1800);
  draft.notes = "Bring notes";
  draft.location = "Room 4";
  draft.url = "https://example.org/meet";
  // The second line asks for zero occurrences and makes no rule, as in the table of repeat lines
  // above. The event is still created with the first.
  draft.recurrence = std::vector<std::string>{"RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=3", "RRULE:FREQ=DAILY;COUNT=0"};
  const std::string id = run(control().addEvent(draft));
  // A new series shows its occurrences at once; the first is the event the id names.
  auto stored = allEvents();
  // The list promises no order, so it is sorted by start to bring the first occurrence to the
  // front.
  std::ranges::sort(stored, {}, &Event::startDate);
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(stored[0].id, id);
  EXPECT_EQ(stored[0].startDate, monday);
  EXPECT_EQ(stored[0].notes, "Bring notes");
  EXPECT_EQ(stored[0].location, "Room 4");
  EXPECT_EQ(stored[0].url, "https://example.org/meet");
  // The text comes back as the store writes it, with COUNT ahead of BYDAY, so the expected string
  // differs from the draft's in order but not in meaning.
  EXPECT_EQ(stored[0].recurrence, (std::vector<std::string>{"RRULE:FREQ=WEEKLY;COUNT=3;BYDAY=MO"}))
      << "the refused line never reached the file";
  // Sixty days would hold nine Mondays; just 10, 17 and 24 June come back, so the count reached
  // the file.
  EXPECT_EQ(run(control().eventsInRange(monday, monday.addingTimeInterval(60 * day))).size(), 3u);
}

TEST_F(AppleCalendarControlTest, ANewEventWithoutAUsableCalendarIsRefusedWithItsReason) {
  put("holidays", "displayname", "Holidays");
  auto settings = this->settings();
  // The folder's only calendar is read-only. That covers both rows: no calendar to fall back on,
  // and a calendar asked for by name that cannot be written.
  settings.readOnlyCalendars = {"holidays"};
  restart(settings);
  Event draft;
  draft.startDate = monday;
  draft.endDate = monday.addingTimeInterval(3600);
  using Error = AppleCalendarControl::AppleCalendarCreationError;
  const struct {
    const char* name;
    std::string calendarID;
    Error::Code code;
    const char* text;
  } rows[] = {
      {"no writable calendar", "", Error::Code::noWritableCalendarAvailable,
       "No calendar on this computer can take new events."},
      {"a read-only calendar asked for", "holidays", Error::Code::requestedCalendarUnavailable,
       "The selected calendar on this computer is no longer available."},
  };
  // The messages are compared in English, so the texts are loaded for the loop. The catalogue is
  // shared by the whole process and is cleared again afterwards.
  loadEnglishStrings();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    draft.calendarID = row.calendarID;
    try {
      run(control().addEvent(draft));
      ADD_FAILURE() << "created";
    } catch (const Error& error) {
      EXPECT_EQ(error.code, row.code);
      EXPECT_STREQ(error.what(), row.text);
    }
  }
  Platform::StringCatalogue::clear();
  // A refused event must not appear in the list either.
  EXPECT_TRUE(allEvents().empty());
}

TEST_F(AppleCalendarControlTest, AnEditOfTheTenthOccurrenceChangesTheTenth) {
  put("personal", "daily.ics", vcalendar(vevent("daily", monday, 1, "RRULE:FREQ=DAILY;COUNT=12\r\n")));
  const Platform::Date tenth = monday.addingTimeInterval(9 * day);
  // The date names the occurrence to change, here 19 June. Without it the edit would have no way
  // of telling the twelve apart, as they share one eventID.
  run(control().updateEvent("daily", {EKEventField{EKEventField::Title{"Tenth"}}}, tenth));
  const auto events = run(control().eventsInRange(monday, monday.addingTimeInterval(12 * day)));
  // Still twelve: the changed occurrence replaces the one the rule gives and does not stand beside
  // it.
  ASSERT_EQ(events.size(), 12u);
  for (const auto& event : events) EXPECT_EQ(event.title, event.startDate == tenth ? "Tenth" : "daily");
}

TEST_F(AppleCalendarControlTest, RepeatRulesAreWrittenForTheSeriesAndRefusedForOneOccurrence) {
  put("personal", "one.ics", vcalendar(vevent("one", monday, 1)));
  // Counts the occurrences in the seven days from Monday; inside this test the name hides the
  // function that builds a fetch range.
  const auto week = [&] { return run(control().eventsInRange(monday, monday.addingTimeInterval(7 * day))).size(); };
  // No occurrence is named, so the change is meant for the event as a whole and a repeat rule is
  // allowed.
  run(control().updateEvent("one", {EKEventField{EKEventField::Recurrence{{"RRULE:FREQ=DAILY;COUNT=3"}}}}));
  EXPECT_EQ(week(), 3u);
  // An empty rule list ends the repetition. With the first occurrence named and the span reaching
  // forward, the change again covers the whole series, and the one event remains.
  run(control().updateEvent("one", {EKEventField{EKEventField::Recurrence{}}}, monday, Platform::CalendarSpan::futureEvents));
  EXPECT_EQ(week(), 1u);

  run(control().updateEvent("one", {EKEventField{EKEventField::Recurrence{{"RRULE:FREQ=DAILY;COUNT=3"}}}}));
  const Platform::LogRecorder log;
  // One occurrence cannot carry the series' rule: the whole save is refused, its other fields too.
  try {
    // Title and rule travel in one save for Tuesday's occurrence. The title alone would be
    // acceptable, so this shows that a refusal applies to the save as a whole and not field by
    // field.
    run(control().updateEvent("one",
                              {EKEventField{EKEventField::Title{"Tuesday only"}},
                               EKEventField{EKEventField::Recurrence{{"RRULE:FREQ=DAILY;COUNT=5"}}}},
                              monday.addingTimeInterval(day)));
    ADD_FAILURE() << "a repeat change of one occurrence reported as saved";
  } catch (const Platform::CalendarStoreError& error) {
    EXPECT_EQ(error.code, Platform::CalendarStoreError::Code::invalidSpan);
    EXPECT_THAT(error.what(), testing::HasSubstr("whole series"));
  }
  EXPECT_THAT(messages(log), testing::Contains("Unsupported field: recurrence"));
  // The count is still the 3 of the old rule and not the 5 of the refused one.
  EXPECT_EQ(week(), 3u);
  for (const auto& event : run(control().eventsInRange(monday, monday.addingTimeInterval(7 * day)))) {
    EXPECT_EQ(event.title, "one") << "nothing of the refused save is written";
  }
}

TEST_F(AppleCalendarControlTest, FieldsTheStoreCanWriteAreWrittenAndFailuresThrow) {
  put("personal", "one.ics", vcalendar(vevent("one", monday, 1)));
  put("work", "displayname", "Work");
  const Platform::LogRecorder log;
  // Four fields in one save. The color is logged as unsupported and skipped, which differs from a
  // repeat rule on one occurrence: here the other fields are still written.
  run(control().updateEvent("one", {EKEventField{EKEventField::Url{"https://example.org"}}, EKEventField{EKEventField::Color{"#FF0000"}},
                                    EKEventField{EKEventField::CalendarID{"work"}},
                                    EKEventField{EKEventField::IsAllDay{false}}}));
  const auto moved = run(control().findEvent("one"));
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->url, "https://example.org");
  // The event was moved to another calendar and can still be found by the same identifier.
  EXPECT_EQ(moved->calendarID, "work");
  EXPECT_THAT(messages(log), testing::Contains("Unsupported field: color"));

  EXPECT_THROW(run(control().updateEvent("missing", {EKEventField{EKEventField::Title{"x"}}})), Platform::CalendarStoreError);

  auto refusing = settings();
  // This hook throws before the new text takes the file's place, so the old file has to remain in
  // force.
  refusing.beforeReplace = [] { throw Platform::CalendarStoreError(Platform::CalendarStoreError::Code::io, "disk full"); };
  restart(refusing);
  try {
    run(control().updateEvent("one", {EKEventField{EKEventField::Title{"Never"}}}));
    ADD_FAILURE() << "a refused save reported as done";
  } catch (const Platform::CalendarStoreError& error) {
    EXPECT_EQ(error.code, Platform::CalendarStoreError::Code::io);
  }
  // Read again after the failure, the event has its old title: neither the file nor the store's
  // own copy took the change.
  EXPECT_EQ(run(control().findEvent("one"))->title, "one");
}

TEST_F(AppleCalendarControlTest, AFutureEventsDeleteKeepsThePast) {
  // Six occurrences, from 10 to 15 June, all within the week fetched next.
  put("personal", "daily.ics", vcalendar(vevent("daily", monday, 1, "RRULE:FREQ=DAILY;COUNT=6\r\n")));
  auto fetched = run(control().fetchEvents(week(monday), Priority::userInitiated));
  run(control().applyFetchedEvents(*fetched, monday, monday.addingTimeInterval(7 * day)));
  ASSERT_EQ(allEvents().size(), 6u);
  const auto cache = Platform::Dependency<EventCacheManagerKey>{}();
  // Written while the list still holds all six. The list then loses its last entry, so the cache
  // alone knows the occurrence of 15 June.
  run(cache->saveNow());
  // Only the cache still holds the last occurrence.
  Platform::Shared(SharedKeys::allEvents).withLock([](auto& events) { events.removeAt(events.size() - 1); });
  const auto held = allEvents();
  // The occurrence of 13 June. The iterator is dereferenced at once, which relies on the count
  // checked above.
  const Event fourth = *std::ranges::find(held, monday.addingTimeInterval(3 * day), &Event::startDate);
  run(control().deleteEvent(fourth, Span::futureEvents));
  loop.runUntilIdle();
  // 10, 11 and 12 June remain in the list.
  EXPECT_EQ(allEvents().size(), 3u);
  EXPECT_EQ(run(control().eventsInRange(monday, monday.addingTimeInterval(7 * day))).size(), 3u);
  EXPECT_EQ(run(cache->loadCachedEvents()).size(), 3u) << "the cache loses the later occurrences, also one not loaded";
}

// A series moved as a whole ("all events") leaves no entry at an old time, and an occurrence read
// before the move is found nowhere: no delete span and no edit lands on another occurrence.
TEST_F(AppleCalendarControlTest, AStaleOccurrenceOfAMovedSeriesIsNotFoundAndNothingElseChanges) {
  using Action = std::function<Platform::Async<void>(AppleCalendarControl&, const Event&)>;
  // Each action receives the outdated event and tries to delete or change it; all of them have to
  // fail in the same way.
  struct Row {
    const char* name;
    Action act;
  };
  const Platform::Date later = monday.addingTimeInterval(3600);
  const Row rows[] = {
      {"delete this event", [](auto& c, const Event& e) { return c.deleteEvent(e, Span::thisEvent); }},
      {"delete this and following", [](auto& c, const Event& e) { return c.deleteEvent(e, Span::futureEvents); }},
      {"a title edit",
       [](auto& c, const Event& e) {
         // Names the occurrence by the start it had when it was read, which after the move no
         // longer matches any occurrence.
         return c.updateEvent(e.eventID, {EKEventField{EKEventField::Title{"Edited"}}}, e.originalStartTime);
       }},
      {"a drag to another time",
       [](auto& c, const Event& e) {
         return c.updateEvent(e.eventID,
                              {EKEventField{EKEventField::StartDate{e.startDate.addingTimeInterval(7200)}},
                               EKEventField{EKEventField::EndDate{e.endDate.addingTimeInterval(7200)}}},
                              e.originalStartTime);
       }},
  };
  // True when exactly the five starts at 11:00 UTC on 10 to 14 June are present. Both lists are in
  // time order, so a leftover at 10:00, a missing day or a repeat makes them differ.
  const auto startsAtEleven = [&](const std::vector<Event>& events) {
    std::vector<Platform::Date> starts;
    for (const auto& event : events) starts.push_back(event.startDate);
    std::ranges::sort(starts);
    std::vector<Platform::Date> expected;
    for (int index = 0; index < 5; ++index) expected.push_back(later.addingTimeInterval(index * day));
    return starts == expected;
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one fixture, so the shared keys are reset, the file is written back to its
    // 10:00 form and the store is made to read it again.
    Platform::SharedTesting::resetAllKeys();
    put("personal", "daily.ics", vcalendar(vevent("daily", monday, 1, "RRULE:FREQ=DAILY;COUNT=5\r\n")));
    run(control().requestAccess());
    // Read by range because fetchEvents refuses a window it has just read, and "now" does not move
    // between the rows.
    auto fetched = run(control().eventsInRange(monday, monday.addingTimeInterval(7 * day)));
    run(control().applyFetchedEvents(fetched, monday, monday.addingTimeInterval(7 * day)));
    const auto held = allEvents();
    ASSERT_EQ(held.size(), 5u);
    // A copy of the entry for 12 June at 10:00. It stays as it was when the move replaces the
    // list, just like an event still open in an editor.
    const Event staleWednesday = *std::ranges::find(held, monday.addingTimeInterval(2 * day), &Event::startDate);

    // The editor's "all events": the series from its first occurrence, an hour later.
    run(control().updateEvent("daily", {EKEventField{EKEventField::StartDate{later}},
                                        EKEventField{EKEventField::EndDate{later.addingTimeInterval(3600)}}},
                              std::nullopt, Span::futureEvents));
    // The old entries have ids that end in their old start, so merging by id alone would leave
    // them beside the new ones.
    EXPECT_TRUE(startsAtEleven(allEvents())) << "every entry of the series is read again at once";

    try {
      run(row.act(control(), staleWednesday));
      ADD_FAILURE() << "the stale occurrence was taken for another one";
    } catch (const Platform::CalendarStoreError& error) {
      // The error has to say that nothing was found. Falling back to the nearest occurrence, or to
      // the first of the series, would change an event the user did not choose.
      EXPECT_EQ(error.code, Platform::CalendarStoreError::Code::eventNotFound);
    }
    const auto stored = run(control().eventsInRange(monday, monday.addingTimeInterval(7 * day)));
    EXPECT_TRUE(startsAtEleven(stored)) << "the store keeps all five at 11:00";
    for (const auto& event : stored) EXPECT_EQ(event.title, "daily");
    // The failed action must leave the published list alone as well as the file.
    EXPECT_TRUE(startsAtEleven(allEvents()));
  }
  // An event that does not repeat is itself at whatever date it was read.
  put("personal", "single.ics", vcalendar(vevent("single", monday, 1)));
  run(control().requestAccess());
  // The date is a day before the event. A series would answer that with "not found", but a single
  // event has nothing to be confused with, so the edit goes through.
  run(control().updateEvent("single", {EKEventField{EKEventField::Title{"Renamed"}}}, monday.addingTimeInterval(-day)));
  EXPECT_EQ(run(control().findEvent("single"))->title, "Renamed");
}

TEST_F(AppleCalendarControlTest, ANewWeeklySeriesShowsInTheWeeksAroundTheShownOneAtOnce) {
  put("personal", "displayname", "Personal");
  ASSERT_TRUE(run(control().requestAccess()));
  Platform::Shared(SharedKeys::displayStartDate).set(monday);
  // The shown span runs from Monday to Sunday 16 June, so the second weekly occurrence, on 17
  // June, lies just beyond it.
  Platform::Shared(SharedKeys::displayEndDate).set(monday.addingTimeInterval(6 * day));
  Event weekly = localEvent("new", monday);
  weekly.title = "Weekly";
  weekly.calendarID = "personal";
  weekly.recurrence = std::vector<std::string>{"RRULE:FREQ=WEEKLY;COUNT=6"};
  (void)run(control().addEvent(weekly));
  std::vector<Platform::Date> starts;
  for (const auto& event : allEvents()) starts.push_back(event.startDate);
  std::ranges::sort(starts);
  // Of the six occurrences the list receives those of 10 and 17 June; the remaining four lie
  // further ahead than the week next to the shown one.
  EXPECT_EQ(starts, (std::vector<Platform::Date>{monday, monday.addingTimeInterval(7 * day)}))
      << "this week's occurrence and next week's, with no refetch";
}

TEST_F(AppleCalendarControlTest, TheProgramsOwnWritesRefreshTheShownDaysWithoutWaiting) {
  put("personal", "one.ics", vcalendar(vevent("one", monday, 1)));
  Platform::Shared(SharedKeys::displayStartDate).set(monday);
  Platform::Shared(SharedKeys::displayEndDate).set(monday.addingTimeInterval(day));
  ASSERT_TRUE(run(control().requestAccess()));
  // The first own write reads the shown days, which would start a 20 s pause if own writes were
  // held to the limit that applies to other programs' changes.
  run(control().updateEvent("one", {EKEventField{EKEventField::Title{"First"}}}));
  loop.runUntilIdle();
  // Another program adds an event (no watcher here); the next own write 5 s later reads the
  // shown days again at once, and with them the week after.
  put("personal", "two.ics", vcalendar(vevent("two", monday.addingTimeInterval(3600), 1)));
  // On Tuesday 18 June, outside the shown days but in the week after them, so its arrival shows
  // how far the refresh reaches.
  put("personal", "next.ics", vcalendar(vevent("next", monday.addingTimeInterval(8 * day), 1)));
  // Well below 20 seconds, so a refresh under that limit would be refused here.
  advance(5);
  run(control().updateEvent("one", {EKEventField{EKEventField::Title{"Second"}}}));
  loop.runUntilIdle();
  // The foreign events arrive without a watcher and without requestAccess: the program's own write
  // alone led to the new read.
  EXPECT_EQ(titles(allEvents()), (std::vector<std::string>{"Second", "next", "two"}));
}

TEST_F(AppleCalendarControlTest, AMoveTakesEveryEntryOfTheSeries) {
  put("personal", "daily.ics", vcalendar(vevent("daily", monday, 1, "RRULE:FREQ=DAILY;COUNT=3\r\n")));
  // Writing this file also creates the folder, and with it the calendar the series moves to. Its
  // color has to show on the moved events.
  put("work", "color", "#112233");
  auto fetched = run(control().fetchEvents(week(monday), Priority::userInitiated));
  run(control().applyFetchedEvents(*fetched, monday, monday.addingTimeInterval(7 * day)));
  EXPECT_TRUE(run(control().moveEvent("daily", "work")));
  const auto events = allEvents();
  ASSERT_EQ(events.size(), 3u);
  // Changing only the entry that was looked up would leave the other two under the old calendar
  // until the next fetch.
  for (const auto& event : events) {
    EXPECT_EQ(event.calendarID, "work");
    EXPECT_EQ(event.color, "#112233");
  }
  // An unknown target calendar is answered with false and not with an exception.
  EXPECT_FALSE(run(control().moveEvent("daily", "nowhere")));
}

TEST_F(AppleCalendarControlTest, AnUnreadableFolderCountsAsDeniedWithItsReason) {
  put("personal", "displayname", "Personal");
  auto refused = settings();
  // Replaces the check of the folder's permissions, so the refusal does not depend on the rights
  // of the user who runs the tests.
  refused.canAccess = [](const std::filesystem::path&, int) { return false; };
  restart(refused);
  const Platform::LogRecorder log;
  EXPECT_FALSE(run(control().requestAccess()));
  EXPECT_THAT(messages(log),
              testing::Contains("Apple Calendar access denied: the calendar folder cannot be read or written"));
  // The status has to agree with the refused request and must not report the folder as not yet
  // decided.
  EXPECT_EQ(run(control().authorizationStatus()), Platform::CalendarAuthorizationStatus::denied);
}

TEST_F(AppleCalendarControlTest, TheFoldersStatusSaysWhetherItIsInUseAndWhereItIs) {
  using Status = Platform::CalendarAuthorizationStatus;
  EXPECT_EQ(control().calendarFolder(), root());
  // Starts from a state without a folder, whatever building the control has left there.
  std::filesystem::remove_all(root());
  EXPECT_EQ(run(control().authorizationStatus()), Status::notDetermined) << "no folder yet";
  // Asking for access creates the missing folder, which takes the status from undecided to full
  // access.
  ASSERT_TRUE(run(control().requestAccess()));
  EXPECT_EQ(run(control().authorizationStatus()), Status::fullAccess) << "made with a first calendar";
  std::filesystem::remove_all(root());
  { std::ofstream file(root()); }
  EXPECT_EQ(run(control().authorizationStatus()), Status::restricted) << "a file where the folder belongs";
  // A plain file in the folder's place cannot be put right by asking, so the request fails and the
  // status stays apart from the case of no folder at all.
  EXPECT_FALSE(run(control().requestAccess()));
  // The test value touches no folder and is never in use.
  EXPECT_EQ(run(AppleCalendarControl(false).authorizationStatus()), Status::notDetermined);
}

TEST_F(AppleCalendarControlTest, TheUsersAddressMakesAnInvitationTheirs) {
  // The address is written with capitals here and in small letters in the user's data below, so
  // the comparison has to ignore case.
  put("personal", "invite.ics",
      vcalendar(vevent("invite", monday, 1, "ATTENDEE;PARTSTAT=DECLINED:mailto:Me@Example.com\r\n")));
  // Looks the event up anew at each call, as the attendee's mark depends on the addresses known at
  // that moment.
  const auto attendee = [this] { return run(control().findEvent("invite"))->attendees.at(0); };
  EXPECT_FALSE(attendee().isSelf());
  Platform::Shared(SharedKeys::userInfo).withLock([](UserInfo& info) { info.email = "me@example.com"; });
  // The change of the shared key reaches the control through the loop, so the loop has to run
  // before the next look-up.
  loop.runUntilIdle();
  EXPECT_TRUE(attendee().isSelf());
  EXPECT_EQ(attendee().status, ZelCore::ResponseStatus::declined);
}

// The connected accounts' addresses are the user's as soon as the store opens, in a run that
// signs no one in; the account manager's later list replaces them.
TEST_F(AppleCalendarControlTest, StoredAccountsMakeTheirInvitationsTheUsersFromTheStart) {
  put("personal", "invite.ics",
      vcalendar(vevent("invite", monday, 1, "ATTENDEE;PARTSTAT=DECLINED:mailto:Work@Example.com\r\n")));
  GoogleAccount account;
  account.email = "work@example.com";
  // Stored before the first call to control(), which builds the control on demand. Written later,
  // the accounts would not show that they are read when the store opens.
  const std::string list = GoogleAccount::encodeList({account});
  Platform::Dependency<Platform::KeychainKey>{}()->write(
      GoogleAccountManager::accountsKey, std::span(reinterpret_cast<const std::uint8_t*>(list.data()), list.size()));
  const auto attendee = [this] { return run(control().findEvent("invite"))->attendees.at(0); };
  EXPECT_TRUE(attendee().isSelf());
  EXPECT_EQ(attendee().status, ZelCore::ResponseStatus::declined);
  // The later list replaces the stored addresses and is not added to them, so an empty one takes
  // the mark away again.
  run(control().refreshOwnerAddresses(std::vector<std::string>{}));
  EXPECT_FALSE(attendee().isSelf()) << "the account was removed";
}

TEST_F(AppleCalendarControlTest, TheWarmUpReadsThreeMonthChunksAndACancelledRunHandsOverNothing) {
  std::vector<std::pair<Platform::Date, Platform::Date>> chunks;
  std::optional<std::size_t> handedOver;
  // Records each range asked for and returns one event. This lambda and the next are coroutines:
  // their captures live in the closures and not in the coroutine frames, so both are kept as
  // locals that outlast the runs.
  const auto fetchChunk = [&](CalendarFetchRange range, Priority) -> Platform::Async<std::vector<Event>> {
    chunks.emplace_back(range.startDate(), range.endDate());
    // The same identifier with a different start each time gives twenty distinct occurrences,
    // which is what the count handed over below relies on.
    co_return std::vector<Event>{localEvent("e", range.startDate())};
  };
  const auto onComplete = [&](ArchiveGathering gathering) -> Platform::Async<bool> {
    handedOver = gathering.count();
    co_return true;
  };
  // From here to the end are five years, 60 months, and so 60 / 3 = 20 chunks.
  const Platform::Date from = utc(2023, 12, 31, 23);  // 1 January 2024 in Berlin
  const Platform::Date to = utc(2028, 12, 31, 23);
  auto running = Platform::spawn(control().warmUpArchive(from, to, Priority::low, fetchChunk, onComplete));
  // The warm-up pauses between chunks on the test clock; five seconds are enough for all of its
  // pauses.
  loop.advance(*clock, std::chrono::seconds(5));
  EXPECT_EQ(chunks.size(), 20u);
  EXPECT_EQ(chunks.front().first, from);
  EXPECT_EQ(chunks.back().second, to);
  // Each chunk begins exactly where the one before ended, so no event falls into a gap. Together
  // with the two ends checked above, the chunks cover the whole span.
  for (std::size_t i = 1; i < chunks.size(); ++i) EXPECT_EQ(chunks[i].first, chunks[i - 1].second);
  EXPECT_EQ(handedOver, 20u);

  chunks.clear();
  handedOver.reset();
  auto cancelled = Platform::spawn(control().warmUpArchive(from, to, Priority::low, fetchChunk, onComplete));
  // Lets the run go as far as its first pause without moving the clock, so the cancellation meets
  // it early.
  loop.runUntilIdle();
  cancelled.cancel();
  loop.advance(*clock, std::chrono::seconds(5));
  EXPECT_LE(chunks.size(), 1u);
  // Still empty: the completion step was not called, not even with the part already gathered.
  EXPECT_FALSE(handedOver);

  // With equal ends there is no chunk to read, yet the completion step is called with a count of
  // zero, which differs from the cancelled run.
  run(control().warmUpArchive(from, from, Priority::low, fetchChunk, onComplete));
  EXPECT_EQ(handedOver, 0u) << "an empty span still completes";
}

// The warm-up hands its chunks to the cache's merge; the cache and its file end as one merge of
// every chunk's events would leave them, and a run cancelled between chunks leaves both untouched.
TEST_F(AppleCalendarControlTest, TheWarmedUpCacheEqualsOneMergeOfEveryChunk) {
  const Platform::Date from = utc(2023, 12, 31, 23);
  const Platform::Date to = utc(2028, 12, 31, 23);
  // Berlin has been on summer time since that day, so local midnight is 22:00 UTC, whereas the
  // span itself starts at 23:00 UTC in winter.
  const Platform::Date secondChunk = utc(2024, 3, 31, 22);  // 1 April 2024 in Berlin
  // Runs from 23:00 to 01:00 Berlin time across the border between the chunks, so both reads
  // return it.
  Event spanning = localEvent("spanning", secondChunk.addingTimeInterval(-3600));
  spanning.endDate = secondChunk.addingTimeInterval(3600);
  Event spanningAgain = spanning;  // the next chunk reads it too, with a later value
  spanningAgain.title = "read by the second chunk";
  const auto weekly = [](Platform::Date at) { return localEvent("weekly", at, "weekly"); };
  // The same series and start as an event of the first chunk under another id. Whether the two are
  // joined has to come out the same when merging by chunks and all at once.
  Event rekeyed = weekly(utc(2024, 1, 8, 9));  // an occurrence of the first chunk under another key
  rekeyed.id = "apple:weekly:rekeyed";
  rekeyed.title = "rekeyed";
  Event cachedValue = localEvent("cached", utc(2024, 5, 6, 9));
  // The same id as the cached event with a different title, which makes visible whose value wins.
  Event archivedValue = cachedValue;
  archivedValue.title = "from the archive";
  struct Row {
    const char* name;
    std::vector<Event> cached;
    std::vector<std::vector<Event>> chunks;
    // Counts the chunks fetched before the cancellation.
    int cancelAfterChunks = 0;  // 0: the run completes
  };
  const Row rows[] = {
      {"an event spanning two chunks is read by both", {}, {{spanning}, {spanningAgain, localEvent("b", secondChunk)}}},
      {"a series' occurrences in several chunks",
       {weekly(utc(2024, 1, 1, 9))},
       {{weekly(utc(2024, 1, 1, 9)), weekly(utc(2024, 1, 8, 9))}, {weekly(utc(2024, 4, 1, 8))}, {}, {weekly(utc(2024, 10, 7, 8))}}},
      {"repeats across chunks, under the same key and another",
       {cachedValue},
       {{weekly(utc(2024, 1, 8, 9)), cachedValue}, {archivedValue, rekeyed, weekly(utc(2024, 1, 8, 9))}}},
      {"a run cancelled between chunks", {cachedValue}, {{archivedValue}, {localEvent("b", secondChunk)}, {spanning}}, 2},
  };
  const auto cache = Platform::Dependency<EventCacheManagerKey>{}();
  const auto fileURL = SharedKeys::appGroupFileURL("allEvents.json");
  // Brings cache and file to the row's starting state. It is used before the reference merge and
  // again before the warm-up, so both begin from the same contents.
  const auto startFrom = [&](const std::vector<Event>& cached) {
    run(cache->deleteCache());
    if (!cached.empty()) run(cache->saveEvents(cached));
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    startFrom(row.cached);
    // A cancelled run has to leave no trace, so for it the reference merge is skipped and the
    // starting state is itself what is expected.
    if (row.cancelAfterChunks == 0) {
      std::vector<Event> everything;
      for (const auto& chunk : row.chunks) everything.insert(everything.end(), chunk.begin(), chunk.end());
      run(cache->mergeArchive(everything));
    }
    const auto expected = run(cache->loadCachedEvents());
    // Kept as file contents as well, since equal events in memory do not prove that the same file
    // was written.
    const auto expectedFile = Platform::readFileIfExists(fileURL);

    startFrom(row.cached);
    std::size_t fetched = 0;
    const auto fetchChunk = [&](CalendarFetchRange, Priority) -> Platform::Async<std::vector<Event>> {
      const std::size_t index = fetched++;
      // The warm-up asks for twenty chunks while a row lists four at most; the rest are answered
      // as empty.
      co_return index < row.chunks.size() ? row.chunks[index] : std::vector<Event>{};
    };
    // Called without a completion step, unlike in the test before, so the gathered events go to
    // the cache.
    auto warming = Platform::spawn(control().warmUpArchive(from, to, Priority::low, fetchChunk));
    if (row.cancelAfterChunks > 0) {
      loop.runUntilIdle();
      // The first chunk is read as soon as the loop runs, and each step of 100 ms brings one more.
      // For a cancellation after two chunks a single step is enough.
      for (int chunk = 1; chunk < row.cancelAfterChunks; ++chunk) loop.advance(*clock, std::chrono::milliseconds(100));
      EXPECT_EQ(fetched, static_cast<std::size_t>(row.cancelAfterChunks));
      warming.cancel();
    }
    loop.advance(*clock, std::chrono::seconds(5));
    // Time goes on after the cancellation and no further chunk is fetched; an undisturbed run
    // reaches all twenty.
    EXPECT_EQ(fetched, row.cancelAfterChunks > 0 ? static_cast<std::size_t>(row.cancelAfterChunks) : 20u);
    EXPECT_EQ(run(cache->loadCachedEvents()), expected);
    EXPECT_EQ(Platform::readFileIfExists(fileURL), expectedFile);
  }
}


// The reminders the manager schedules, in memory.
struct RecordingScheduler final : TaskReminderScheduler {
  // Mutable because the interface declares its changing methods const.
  mutable std::vector<Platform::NotificationRequest> pending;
  void add(Platform::NotificationRequest request) const override {
    // A request with a known identifier replaces the pending one, so scheduling twice leaves a
    // single reminder.
    std::erase_if(pending, [&](const auto& p) { return p.identifier == request.identifier; });
    pending.push_back(std::move(request));
  }
  void removePending(std::vector<std::string> identifiers) const override {
    std::erase_if(pending, [&](const auto& p) { return std::ranges::find(identifiers, p.identifier) != identifiers.end(); });
  }
  std::vector<Platform::NotificationRequest> pendingRequests() const override { return pending; }
};

TEST_F(AppleCalendarControlTest, TheManagerPassesARefusedSaveOnAndWritesNoCache) {
  put("personal", "one.ics", vcalendar(vevent("one", monday, 1)));
  auto refusing = settings();
  refusing.beforeReplace = [] { throw Platform::CalendarStoreError(Platform::CalendarStoreError::Code::io, "disk full"); };
  restart(refusing);
  auto values = Platform::DependencyValues::processDefault();
  // The manager's functions are static and take the control from the dependency values, so the
  // test's own one has to be installed there before they are called.
  values.set<AppleCalendarControlKey>(shared());
  Platform::DependencyValues::setProcessDefault(values);
  const auto fetched = run(control().fetchEvents(week(monday), Priority::userInitiated));
  ASSERT_EQ(fetched->size(), 1u);
  // The manager must let the store's error through; swallowing it would report an unsaved change
  // as saved.
  EXPECT_THROW(run(CalendarManager::updateEvent(fetched->front(), {CalendarEventField{CalendarEventField::Summary{"Never"}}})),
               Platform::CalendarStoreError);
  loop.runUntilIdle();
  // Looked at after the loop has gone idle, so that a cache write started by the failed update
  // would have happened by now.
  EXPECT_FALSE(std::filesystem::exists(SharedKeys::appGroupFileURL("allEvents.json")));
}

// A series at 07:00 and 15:00 each day: deleting the 15:00 occurrence (the week grid's delete)
// takes exactly that one, from the list and from the file.
TEST_F(AppleCalendarControlTest, DeletingTheSecondOccurrenceOfADayTakesExactlyThatOne) {
  // Two occurrences a day and six in all, so the series covers 10, 11 and 12 June.
  const auto file = put("personal", "twice.ics",
                        vcalendar(vevent("twice", utc(2024, 6, 10, 7), 1, "RRULE:FREQ=DAILY;BYHOUR=7,15;COUNT=6\r\n")));
  auto values = Platform::DependencyValues::processDefault();
  values.set<AppleCalendarControlKey>(shared());
  Platform::DependencyValues::setProcessDefault(values);
  auto fetched = run(control().eventsInRange(utc(2024, 6, 10), utc(2024, 6, 17)));
  run(control().applyFetchedEvents(fetched, utc(2024, 6, 10), utc(2024, 6, 17)));
  const auto held = allEvents();
  ASSERT_EQ(held.size(), 6u);
  // The second occurrence of Monday. A delete that looked up the occurrence by day alone would hit
  // the one at 07:00.
  const Event afternoon = *std::ranges::find(held, utc(2024, 6, 10, 15), &Event::startDate);
  run(CalendarManager::deleteSingleEvent(afternoon));
  loop.runUntilIdle();
  std::vector<Platform::Date> starts;
  for (const auto& event : run(control().eventsInRange(utc(2024, 6, 10), utc(2024, 6, 17)))) starts.push_back(event.startDate);
  // Five of the six remain, 10 June at 07:00 among them, so neither its neighbour of the same day
  // nor the rest of the series was touched.
  EXPECT_EQ(starts, (std::vector<Platform::Date>{utc(2024, 6, 10, 7), utc(2024, 6, 11, 7), utc(2024, 6, 11, 15),
                                                utc(2024, 6, 12, 7), utc(2024, 6, 12, 15)}));
  EXPECT_EQ(allEvents().size(), 5u);
  EXPECT_FALSE(std::ranges::any_of(allEvents(), [&](const Event& e) { return e.id == afternoon.id; }));
  // The deletion is written as an exception to the rule, and the file with the series is still
  // there.
  EXPECT_NE(Platform::Testing::readAll(file).find("EXDATE"), std::string::npos) << "the file keeps the series";
}

TEST_F(AppleCalendarControlTest, TheUsersDeclineSilencesTheReminder) {
  // "Now" is 12:00 UTC and both events start at 13:00, so a reminder ten minutes ahead still lies
  // in the future. A missing one is therefore not explained by the time.
  const Platform::Date soon = start.addingTimeInterval(3600);
  put("personal", "declined.ics",
      vcalendar(vevent("declined", soon, 1, "ATTENDEE;PARTSTAT=DECLINED:mailto:me@example.com\r\n")));
  put("personal", "kept.ics", vcalendar(vevent("kept", soon, 1, "ATTENDEE;PARTSTAT=ACCEPTED:mailto:me@example.com\r\n")));
  const auto scheduler = std::make_shared<RecordingScheduler>();
  auto values = Platform::DependencyValues::processDefault();
  values.set<AppleCalendarControlKey>(shared());
  // Collects the requests in memory, so the test can see what would be scheduled.
  values.set<TaskReminderSchedulerKey>(scheduler);
  Platform::DependencyValues::setProcessDefault(values);
  // The control learns the user's address before the events are read; without it the answer in the
  // file would be that of some other attendee.
  Platform::Shared(SharedKeys::userInfo).withLock([](UserInfo& info) { info.email = "me@example.com"; });
  loop.runUntilIdle();
  ASSERT_TRUE(run(control().requestAccess()));
  run(control().fetchCalendars());
  const auto fetched = run(control().fetchEvents(week(start), Priority::userInitiated));
  run(control().applyFetchedEvents(*fetched, start, start.addingTimeInterval(7 * day)));
  run(CalendarManager::scheduleEventsNotifications());
  std::vector<std::string> identifiers;
  for (const auto& request : scheduler->pending) identifiers.push_back(request.identifier);
  // The two events differ in the attendee's answer and their names alone, so the missing reminder
  // is due to the decline.
  EXPECT_EQ(identifiers, (std::vector<std::string>{"kept-10min"}));
}

}  // namespace
}  // namespace Vorna::Testing
