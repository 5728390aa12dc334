/*
 * Exercises the calendar manager's static functions through the shared keys they read and write:
 * trimming the shared events, choosing a writable calendar, making drafts, and passing changes,
 * deletions and fetches on to a provider. The pure cases need no fakes. The others install
 * recording controls for the local and Google calendars and for nudges, beside a real event cache,
 * then run the operation on the test loop and compare both the shared state and what the controls
 * recorded. Shared keys outlive a single call, so table rows reset them before setting up their
 * own state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/CalendarManager.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/PlannerKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/SharedFileLocations.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Tests/Data/Calendar/CalendarFakes.hpp"
#include "app/Tests/Data/Calendar/CalendarTestSupport.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/CalendarStore/CalendarStoreError.hpp"
#include "platform/Concurrency/Asio.hpp"

namespace Vorna {
namespace {

using CalendarTesting::calendar;
using CalendarTesting::event;
using ZelCore::AccessRole;

// Adds nothing to the base fixture; it gives these tests their own suite name along with the
// pinned date and the movable clock.
struct CalendarManagerTest : CalendarTesting::CalendarTest {};

// `count` events one hour apart, the first `first` hours after the reference date.
std::vector<ZelCore::Event> hourly(std::size_t count, Platform::Date reference, double first) {
  // Ids and provider ids both carry the index, so no two events count as the same occurrence, and
  // e0 is the earliest. With `first` at -5,500, e5500 starts exactly at the reference.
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
  // An event's distance in the second row is |i - 5,500| hours. e10 and e10990 are both 5,490
  // hours away, and the tie goes against the later one. Twenty events are dropped, e0 to e9 and
  // e10990 to e10999, which leaves 10,980.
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
    // The shown days are deliberately stored with the end before the start. Trimming has to
    // measure from the earlier date, the reference. Measured from the later one, 24 hours on, e0
    // would be 5,524 hours away and e10999 only 5,475, so e0 to e19 would go instead.
    Platform::Shared{SharedKeys::displayStartDate}.set(reference.addingTimeInterval(86400));
    Platform::Shared{SharedKeys::displayEndDate}.set(reference);  // the earlier one counts
    Platform::Shared{SharedKeys::allEvents}.set(Platform::IdentifiedArray<ZelCore::Event>(row.events));
    CalendarManager::trimEvents();
    const auto kept = Platform::Shared{SharedKeys::allEvents}.value().elements();
    // The expected ids keep the order of the given list, so the comparison also fails if trimming
    // sorts the events it keeps by distance.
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
  // Writer and owner calendars take events; reader and free/busy calendars do not. The fallback is
  // the first writable calendar in list order, so "home" is chosen before "work" although "work"
  // has the higher role. With no writable calendar the result is empty, even though a default is
  // set.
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

using CalendarTesting::RecordingGoogleControl;
using CalendarTesting::RecordingLocalControl;

// Puts the recording fakes in place of the real controls. The constructor starts from the current
// process defaults, so the clock-driven date set by the base fixture stays in force. The members
// are declared below the constructor but are initialised before its body runs, so they can be
// handed over there.
struct CalendarManagerFakesTest : CalendarTesting::CalendarTest {
  CalendarManagerFakesTest() {
    auto values = Platform::DependencyValues::processDefault();
    values.set<AppleCalendarControlKey>(local);
    values.set<GoogleCalendarControlKey>(google);
    values.set<EventCacheManagerKey>(cache);
    values.set<EventNudgeSchedulerKey>(nudges);
    Platform::DependencyValues::setProcessDefault(values);
  }
  template <class T>
  T run(Platform::Async<T> op) {
    return loop.runToCompletion(std::move(op));
  }
  // The fixture and the dependency values share these objects, so a test can read what was
  // recorded after the manager has used them.
  std::shared_ptr<RecordingLocalControl> local = std::make_shared<RecordingLocalControl>();
  std::shared_ptr<RecordingGoogleControl> google = std::make_shared<RecordingGoogleControl>();
  // This is the real cache, so saves and hydration in these tests go through allEvents.json in the
  // test's data folder.
  std::shared_ptr<EventCacheManager> cache = std::make_shared<EventCacheManager>();
  std::shared_ptr<CalendarTesting::RecordingNudgeScheduler> nudges =
      std::make_shared<CalendarTesting::RecordingNudgeScheduler>();
};

TEST_F(CalendarManagerFakesTest, ANewDraftGoesToACalendarThatTakesIt) {
  const auto google = ZelCore::CalendarSource::googleCalendar("me@example.com");
  const std::vector<GooglePersonSuggestion> picked{{"Ann", "ann@example.com", std::nullopt},
                                                   {"Bo", "bo@example.com", std::nullopt},
                                                   {"Cy", "cy@example.com", std::nullopt}};
  struct Row {
    const char* name;
    Platform::IdentifiedArray<ZelCore::UserCalendar> calendars;
    std::optional<std::vector<GooglePersonSuggestion>> people;
    std::optional<std::string> calendar;        // the draft's, none when no draft is made
    std::vector<std::string> attendees;
  };
  // Without given people the three from the planner context attend, and no user is added for a
  // local calendar. In the second row the given list replaces those three: only Ann is invited,
  // after the account's own address, which comes from the calendar's Google source. In the last
  // row the sole calendar is read-only, so no draft is made.
  const std::vector<Row> rows{
      {"a read-only default gives way, the toolbar's people attend",
       {calendar("default", AccessRole::reader), calendar("personal", AccessRole::owner)}, std::nullopt, "personal",
       {"ann@example.com", "bo@example.com", "cy@example.com"}},
      {"given people in a Google calendar, the account's user added first",
       {calendar("default", AccessRole::writer, google)}, std::vector<GooglePersonSuggestion>{picked[0]}, "default",
       {"me@example.com", "ann@example.com"}},
      {"no calendar takes events", {calendar("default", AccessRole::reader)}, std::nullopt, std::nullopt, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Platform::SharedTesting::resetAllKeys();
    Platform::Shared{SharedKeys::allCalendars}.set(row.calendars);
    Platform::Shared{SharedKeys::defaultCalendarID}.set(std::string("default"));
    Platform::Shared{SharedKeys::plannerMeetingContext}.set({picked, std::nullopt});
    const Platform::Date start = pinnedDate, end = pinnedDate.addingTimeInterval(1800);
    run(CalendarManager::createEvent(row.people, start, end));

    const auto draft = Platform::Shared{SharedKeys::draftEvent}.value();
    if (!row.calendar) {
      EXPECT_FALSE(draft);
      EXPECT_TRUE(Platform::Shared{SharedKeys::selectedEvents}.value().empty());
      ASSERT_TRUE(Platform::Shared{SharedKeys::warning}.value());
      EXPECT_EQ(Platform::Shared{SharedKeys::warning}.value()->title, "Please select a default calendar first");
      // The warning is removed by a timer on the test clock, so it has to be seen before the clock
      // moves and checked again afterwards.
      advance(3.0);
      EXPECT_FALSE(Platform::Shared{SharedKeys::warning}.value()) << "the warning goes after 3 s";
      continue;
    }
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->calendarID, *row.calendar);
    EXPECT_EQ(draft->source, row.calendars.find(*row.calendar)->calendarSource);
    // The draft's own id and its provider id must differ, and the selection below holds the
    // former.
    EXPECT_NE(draft->id, draft->eventID);
    EXPECT_EQ(draft->startDate, start);
    EXPECT_EQ(draft->endDate, end);
    std::vector<std::string> emails;
    for (const auto& attendee : draft->attendees) emails.push_back(attendee.email());
    EXPECT_EQ(emails, row.attendees);
    EXPECT_EQ(Platform::Shared{SharedKeys::selectedEvents}.value(), std::vector<std::string>{draft->id});
  }
}

TEST_F(CalendarManagerFakesTest, ADraftOfAnUnknownCalendarIsRefused) {
  Platform::Shared{SharedKeys::allCalendars}.set({calendar("personal", AccessRole::reader)});
  // The event builder puts events in the calendar "personal", the one listed above. Saving a draft
  // asks whether its calendar is known, unlike createEvent, which also asks whether it can be
  // written.
  const auto known = event("a", "A", pinnedDate);  // a read-only calendar is fine here
  run(CalendarManager::saveDraftEvent(known));
  EXPECT_EQ(Platform::Shared{SharedKeys::draftEvent}.value(), known);
  EXPECT_EQ(Platform::Shared{SharedKeys::selectedEvents}.value(), std::vector<std::string>{"a"});

  // Without this reset the draft and selection left by the accepted save would still be there, and
  // the checks for the refused one would fail.
  Platform::SharedTesting::resetAllKeys();
  auto removed = known;
  removed.calendarID = "removed";
  run(CalendarManager::saveDraftEvent(removed));
  EXPECT_FALSE(Platform::Shared{SharedKeys::draftEvent}.value());
  EXPECT_TRUE(Platform::Shared{SharedKeys::selectedEvents}.value().empty());
  EXPECT_TRUE(Platform::Shared{SharedKeys::warning}.value());
}

TEST_F(CalendarManagerFakesTest, ChangesReachTheEventsProviderAndOccurrence) {
  using Span = Platform::CalendarSpan;
  // The shown id, the provider id and the two start times all differ, so the recorded update tells
  // which were used: provider id "A" with the original start, an hour before the current one. That
  // pair names the occurrence even after it was moved.
  auto tenth = event("apple:A:123", "A", pinnedDate);
  tenth.originalStartTime = pinnedDate.addingTimeInterval(-3600);
  // For Google it is the other way round: the request carries the event's id, "g-occurrence-7",
  // and not the provider id it has in common with its series.
  auto meeting = event("g-occurrence-7", "g-series", pinnedDate);
  meeting.source = ZelCore::CalendarSource::googleCalendar("me@example.com");
  meeting.calendarID = "work@example.com";
  // Each provider receives the fields it can apply. The local store gets the title and the
  // calendar but no status; Google gets the summary and the status but no calendar.
  const std::vector<CalendarEventField> fields{{CalendarEventField::Summary{"Renamed"}},
                                               {CalendarEventField::CalendarID{"other"}},
                                               {CalendarEventField::Status{"tentative"}}};

  EXPECT_TRUE(run(CalendarManager::updateEvent(tenth, fields, Span::futureEvents)));
  EXPECT_EQ(local->updates, (std::vector<RecordingLocalControl::Update>{
                                {"A", {{EKEventField::Title{"Renamed"}}, {EKEventField::CalendarID{"other"}}},
                                 tenth.originalStartTime, Span::futureEvents}}));
  EXPECT_TRUE(std::filesystem::exists(SharedKeys::appGroupFileURL("allEvents.json"))) << "written at once";

  EXPECT_TRUE(run(CalendarManager::updateEvent(meeting, fields)));
  EXPECT_EQ(google->updates, (std::vector<RecordingGoogleControl::Update>{
                                 {"me@example.com", "work@example.com", "g-occurrence-7",
                                  {{GoogleCalendarEventField::Summary{"Renamed"}}, {GoogleCalendarEventField::Status{"tentative"}}},
                                  "none"}}));
  EXPECT_THROW(run(CalendarManager::updateEvent(meeting, fields, Span::futureEvents)), std::invalid_argument);
  EXPECT_EQ(google->updates.size(), 1u) << "refused before any request";
}

TEST_F(CalendarManagerFakesTest, AFailedLocalChangeReachesTheCallerAndSavesNothing) {
  local->refuse = true;
  // The shared list holds an event so that a save would have something to write; the missing file
  // then shows that the failure stopped the operation before saving.
  Platform::Shared{SharedKeys::allEvents}.set({event("a", "A", pinnedDate)});
  EXPECT_THROW(run(CalendarManager::updateEvent(event("a", "A", pinnedDate), {{CalendarEventField::Summary{"x"}}})),
               Platform::CalendarStoreError);
  EXPECT_FALSE(std::filesystem::exists(SharedKeys::appGroupFileURL("allEvents.json")));
}

TEST_F(CalendarManagerFakesTest, AWindowIsHydratedFromTheCacheOnceWithinFiveSeconds) {
  // The file has to exist before the first fetch, because the cache reads it once and keeps the
  // result.
  Platform::writeFileAtomically(SharedKeys::appGroupFileURL("allEvents.json"),
                                EventCacheManager::encodeCacheFile({event("cached", "C", pinnedDate)}));
  const auto range = CalendarFetchRange::day(pinnedDate);
  const auto shared = [] { return CalendarTesting::ids(Platform::Shared{SharedKeys::allEvents}.value().elements()); };

  // fetchEvents is not awaited here; its work runs when the loop is driven until idle.
  CalendarManager::fetchEvents(range, GoogleCalendarRequestPriority::userInitiated);
  loop.runUntilIdle();
  EXPECT_EQ(shared(), std::vector<std::string>{"cached"});
  ASSERT_EQ(local->loads.size(), 1u);
  EXPECT_EQ(local->loads[0].first, range);

  // Emptying the shared list makes a second hydration visible: the cached event could come back
  // only through it. At 4.9 seconds it stays away, and at 5.0 the window is hydrated again, so the
  // limit itself already counts as expired.
  Platform::Shared{SharedKeys::allEvents}.set({});
  advance(4.9);
  CalendarManager::fetchEvents(range, GoogleCalendarRequestPriority::userInitiated);
  loop.runUntilIdle();
  EXPECT_TRUE(shared().empty()) << "hydrated once";
  EXPECT_EQ(local->loads.size(), 2u) << "the local calendars decide for themselves";
  advance(0.1);
  CalendarManager::fetchEvents(range, GoogleCalendarRequestPriority::userInitiated);
  loop.runUntilIdle();
  EXPECT_EQ(shared(), std::vector<std::string>{"cached"});
}

TEST_F(CalendarManagerFakesTest, AGoogleEventIsDeletedThroughItsAccountAndCalendar) {
  ZelCore::Event event;
  event.id = "abc123";
  event.eventID = "abc123";
  event.calendarID = "team@group.calendar.google.com";
  event.source = ZelCore::CalendarSource::googleCalendar("me@example.com");
  // Giving the provider id another value than the id shows which one each receiver gets: nudges
  // are cancelled by "provider-abc", while the Google deletion names the account, the calendar and
  // "abc123", in that order.
  event.eventID = "provider-abc";
  run(CalendarManager::deleteSingleEvent(event));
  EXPECT_EQ(nudges->cancelled, std::vector<std::string>{"provider-abc"}) << "the event's nudges are withdrawn";
  EXPECT_EQ(google->deletions,
            (std::vector<std::vector<std::string>>{{"me@example.com", "team@group.calendar.google.com", "abc123"}}));
}

}  // namespace
}  // namespace Vorna
