/*
 * Runs deletions and edits of a recurring series from one occurrence onward against the fake
 * Google service, and checks the exact requests, the stored series and the events still shown.
 * Each test first reads an occurrence, which puts it in "allEvents", then notes how many Calendar
 * requests exist and looks only at those that follow. An operation reads the series, cuts its rule
 * with a PATCH, and then deletes the occurrence or inserts a new series. The failure tests check
 * that a refused step leaves the old rule in place and the occurrence shown.
 */
#include <gmock/gmock.h>

#include "core/Sources/Models/GoogleEventKey.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarError.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Tests/Data/Calendar/CalendarTestSupport.hpp"
#include "app/Tests/Data/GoogleAccountManager/GoogleCalendarTestSupport.hpp"
#include "platform/GoogleTestServer/GoogleTestSeries.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna::RecurringEventTesting {
namespace {

using GoogleAccountTesting::ada;
using Platform::GoogleTestFault;
using Lines = std::vector<std::string>;

constexpr const char* eventsPath = "/calendar/v3/calendars/ada@example.com/events";
// Of the days 1, 2 and 3, BYSETPOS=-1 picks the last, so the series falls on the 3rd of each
// month, ten times from January to October 2027. The EXDATE takes out 3 April.
const Lines monthly{"RRULE:FREQ=MONTHLY;BYMONTHDAY=1,2,3;BYSETPOS=-1;COUNT=10", "EXDATE:20270403T090000Z"};
// Every Monday from 4 January 2027, eight times, so the third occurrence is 18 January.
const Lines weekly{"RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=8"};

// The recurring operations against the fake service, through the real account manager, request
// queue and HTTP client: what Google receives, and what it keeps.
class GoogleRecurringEventTest : public GoogleAccountTesting::GoogleCalendarTest {
 protected:
  // The account must be stored before any Calendar call can carry its token. The process defaults
  // are copied and extended, which keeps the cache and token store that the base fixture put
  // there.
  GoogleRecurringEventTest() {
    signIn(ada);
    auto values = Platform::DependencyValues::processDefault();
    values.set<GoogleAccountManagerKey>(manager);
    Platform::DependencyValues::setProcessDefault(values);
    fake.calendar().addEvent(ada, {{"id", "monthly1"},
                                   {"summary", "Invoices"},
                                   {"start", {{"dateTime", "2027-01-03T09:00:00Z"}, {"timeZone", "UTC"}}},
                                   {"end", {{"dateTime", "2027-01-03T10:00:00Z"}, {"timeZone", "UTC"}}},
                                   {"recurrence", monthly}});
    // This series has dates without times, so cutting it exercises the whole-day form of UNTIL,
    // unlike the timed series above.
    fake.calendar().addEvent(ada, {{"id", "weekly1"},
                                   {"summary", "Gym"},
                                   {"start", {{"date", "2027-01-04"}}},
                                   {"end", {{"date", "2027-01-05"}}},
                                   {"recurrence", weekly}});
  }

  // An occurrence as the planner holds it after a sync: read from Google and shown.
  ZelCore::Event occurrence(const std::string& seriesID, Platform::Date start, bool allDay) {
    // The id is built from the series id and the start, as in monthly1_20270303T090000Z, so the
    // start must be a real occurrence of the rule.
    const std::string id = Platform::GoogleTestSeries::instanceId(seriesID, start, allDay);
    // This read is itself a Calendar request, so tests count the calls only after they have
    // fetched their occurrences.
    const auto read = run(manager->fetchCalendarEvent(ada, ada, id));
    auto event = EventUtils::makeEvent(read, ada, "#111111", ada);
    EXPECT_TRUE(event.has_value());
    Platform::Shared(SharedKeys::allEvents).withLock([&](auto& events) { events.upsert(*event); });
    return *event;
  }
  // The requests the fake answered from `first` on, as "METHOD path".
  std::vector<std::string> callsFrom(std::size_t first) const {
    // The start is clamped to the number of calls, so a `first` past the end gives an empty list
    // instead of an invalid range.
    const auto calls = calendarCalls();
    return {calls.begin() + static_cast<std::ptrdiff_t>(std::min(first, calls.size())), calls.end()};
  }
  // The index counts all Calendar requests since the fixture began, so callers add their `first`
  // to it; at() throws if there is no such request.
  Platform::Json bodyOf(std::size_t index) const { return Platform::Json::parse(calendarRequests().at(index).body); }
  // A stored event without recurrence gives an empty list, but the event itself must exist.
  Lines storedLines(const std::string& id) {
    return fake.calendar().storedEvent(ada, id)->value("recurrence", Lines{});
  }
  std::vector<std::string> shownIDs() const {
    return CalendarTesting::ids(Platform::Shared(SharedKeys::allEvents).value().elements());
  }

  std::shared_ptr<GoogleCalendarControl> control = std::make_shared<GoogleCalendarControl>();
};

TEST_F(GoogleRecurringEventTest, DeletingFromAnOccurrenceOnCutsTheRuleKeepingItsOtherParts) {
  // February lies before the cut and is shown only to prove that the deletion leaves earlier
  // occurrences in place.
  const ZelCore::Event february = occurrence("monthly1", CalendarTesting::utc(2027, 2, 3, 9), false);
  const ZelCore::Event march = occurrence("monthly1", CalendarTesting::utc(2027, 3, 3, 9), false);
  const std::size_t first = calendarCalls().size();

  run(control->deleteRecurringEvent(march, RecurringEventDeletionScope::thisAndFollowing, "all"));

  const std::string series = std::string(eventsPath) + "/monthly1";
  // The series is read once to plan the cut and again ahead of the PATCH; the occurrence itself is
  // deleted only after the rule has been cut.
  EXPECT_THAT(callsFrom(first), ::testing::ElementsAre("GET " + series, "GET " + series, "PATCH " + series,
                                                       "DELETE " + series + "_20270303T090000Z"));
  // UNTIL is inclusive, so it is set one second before the 09:00 occurrence, at 08:59:59. COUNT
  // goes because a rule may not hold both, while BYMONTHDAY, BYSETPOS and the EXDATE line stay.
  // The patch carries nothing but the recurrence.
  const Platform::Json patch = bodyOf(first + 2);
  EXPECT_EQ(patch, (Platform::Json{{"recurrence",
                                    {"RRULE:FREQ=MONTHLY;BYMONTHDAY=1,2,3;BYSETPOS=-1;UNTIL=20270303T085959Z",
                                     "EXDATE:20270403T090000Z"}}}));
  EXPECT_EQ(calendarRequests().at(first + 2).queryItem("sendUpdates"), "all");
  EXPECT_EQ(calendarRequests().back().queryItem("sendUpdates"), "all");
  EXPECT_EQ(storedLines("monthly1"), patch["recurrence"].get<Lines>());
  // March has left the shown events and February is the only one remaining.
  EXPECT_EQ(shownIDs(), std::vector<std::string>{ZelCore::googleEventID(february)});
}

TEST_F(GoogleRecurringEventTest, EditingAWholeDaySeriesFromAnOccurrenceEndsItOnTheDateBefore) {
  const ZelCore::Event third = occurrence("weekly1", CalendarTesting::utc(2027, 1, 18), true);
  ZelCore::Event edited = third.copy({.title = std::string("Swimming")});
  const std::size_t first = calendarCalls().size();

  const std::string created = run(control->editRecurringEvent(third, edited, ada, "all"));

  // The old series is cut before the new one is inserted, and no DELETE follows.
  EXPECT_THAT(callsFrom(first), ::testing::ElementsAre("GET " + std::string(eventsPath) + "/weekly1",
                                                       "GET " + std::string(eventsPath) + "/weekly1",
                                                       "PATCH " + std::string(eventsPath) + "/weekly1",
                                                       "POST " + std::string(eventsPath)));
  // The series starts on a date, so UNTIL must be a date as well: 17 January, the day before the
  // edited occurrence.
  EXPECT_EQ(bodyOf(first + 2), (Platform::Json{{"recurrence", {"RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=20270117"}}}));
  const Platform::Json inserted = bodyOf(first + 3);
  EXPECT_EQ(inserted["summary"], "Swimming");
  // The new series takes over the rule as it stood before the cut, COUNT=8 included, and starts on
  // the edited day.
  EXPECT_EQ(inserted["recurrence"], Platform::Json(weekly));
  EXPECT_EQ(inserted["start"]["date"], "2027-01-18");
  // These two fields mark an instance of another series; the insert must drop them to stand as a
  // series of its own.
  EXPECT_FALSE(inserted.contains("recurringEventId"));
  EXPECT_FALSE(inserted.contains("originalStartTime"));
  // The insert is sent with "none" even though the caller passed "all".
  EXPECT_EQ(calendarRequests().back().queryItem("sendUpdates"), "none");
  // The returned id is the planner's, so it is turned into Google's own before the lookup.
  EXPECT_EQ(fake.calendar().storedEvent(ada, ZelCore::googleEventID(ada, created))->value("summary", ""), "Swimming");
  EXPECT_FALSE(Platform::Shared(SharedKeys::allEvents).value().contains(third.id));
}

TEST_F(GoogleRecurringEventTest, AFailedWriteLeavesTheSeriesAsItWas) {
  const ZelCore::Event march = occurrence("monthly1", CalendarTesting::utc(2027, 3, 3, 9), false);
  const std::string series = std::string(eventsPath) + "/monthly1";

  SCOPED_TRACE("a cut Google refuses deletes nothing");
  // The fault applies to PATCH alone, so the reads still succeed and the operation fails exactly
  // at the cut. It has to be used up by that one request, because the second half needs its PATCH
  // calls to work.
  fake.fault(series, GoogleTestFault::withStatus(500).forMethod("PATCH"));
  std::size_t first = calendarCalls().size();
  EXPECT_ANY_THROW(run(control->deleteRecurringEvent(march, RecurringEventDeletionScope::thisAndFollowing, "none")));
  EXPECT_THAT(callsFrom(first), ::testing::ElementsAre("GET " + series, "GET " + series, "PATCH " + series));
  EXPECT_EQ(storedLines("monthly1"), monthly);
  EXPECT_TRUE(Platform::Shared(SharedKeys::allEvents).value().contains(march.id));

  SCOPED_TRACE("a new series Google refuses gives the old one its lines back");
  fake.fault(eventsPath, GoogleTestFault::withStatus(500).forMethod("POST"));
  first = calendarCalls().size();
  EXPECT_ANY_THROW(run(control->editRecurringEvent(march, march.copy({.title = std::string("Bills")}), ada, "none")));
  // The cut succeeds and the insert fails, so a further read and PATCH follow to undo the cut.
  EXPECT_THAT(callsFrom(first), ::testing::ElementsAre("GET " + series, "GET " + series, "PATCH " + series,
                                                       "POST " + std::string(eventsPath), "GET " + series,
                                                       "PATCH " + series));
  // The sixth request must bring back the original lines, with COUNT=10 in place of the UNTIL that
  // the cut had written.
  EXPECT_EQ(bodyOf(first + 5), (Platform::Json{{"recurrence", monthly}}));
  EXPECT_EQ(storedLines("monthly1"), monthly);
  EXPECT_TRUE(Platform::Shared(SharedKeys::allEvents).value().contains(march.id));
}

TEST_F(GoogleRecurringEventTest, ARuleLibicalRejectsIsNeverSent) {
  // The count is far above 2,147,483,647, the largest signed 32-bit value.
  const Lines bad{"RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=99999999999"};
  const std::size_t first = calendarCalls().size();
  // Runs an operation and returns the case of its GoogleCalendarError, or nullopt if it succeeds,
  // which then fails the comparison. Any other exception passes through and fails the test.
  const auto caseOf = [&](auto op) -> std::optional<GoogleCalendarError::Case> {
    try {
      (void)run(std::move(op));
    } catch (const GoogleCalendarError& error) {
      return error.errorCase();
    }
    return std::nullopt;
  };
  const auto invalid = GoogleCalendarError::Case::invalidRecurrenceRule;
  EXPECT_EQ(caseOf(manager->updateCalendarEvent(ada, ada, "weekly1", {{GoogleCalendarEventField::Recurrence{bad}}}, "none")),
            invalid);
  Platform::GoogleApi::Event insert = Platform::GoogleApi::Event::decode(
      {{"summary", "Bad"}, {"start", {{"date", "2027-01-04"}}}, {"end", {{"date", "2027-01-05"}}}, {"recurrence", bad}});
  EXPECT_EQ(caseOf(manager->createCalendarEvent(ada, ada, insert, "none")), invalid);
  // Both the update and the insert check the rule before any request, so not even a read goes out.
  EXPECT_THAT(callsFrom(first), ::testing::IsEmpty());

  SCOPED_TRACE("an edit reads the series, then refuses before its first write");
  const ZelCore::Event third = occurrence("weekly1", CalendarTesting::utc(2027, 1, 18), true);
  ZelCore::Event edited = third;
  edited.recurrence = bad;
  // Fetching the occurrence has added a request, so a new starting count is needed here.
  const std::size_t before = calendarCalls().size();
  EXPECT_EQ(caseOf(control->editRecurringEvent(third, edited, ada, "none")), invalid);
  // The single GET shows that the new rule is checked before the old series is cut, so there is
  // nothing to undo.
  EXPECT_THAT(callsFrom(before), ::testing::ElementsAre("GET " + std::string(eventsPath) + "/weekly1"));
  EXPECT_EQ(storedLines("weekly1"), weekly);
}

}  // namespace
}  // namespace Vorna::RecurringEventTesting
