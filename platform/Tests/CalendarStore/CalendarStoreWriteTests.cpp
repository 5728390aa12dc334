/*
 * Saves and removes events through a calendar store and checks the result twice: in the raw text
 * of the .ics files, and in what the store's own queries answer afterwards. Most tests put a known
 * text into a calendar folder, have the store read it, take an event out, change that value and
 * hand it back with a span. The file helpers turn a folder into unfolded content lines, so that
 * checks can name whole iCalendar lines, and the title helpers turn a month of occurrences into
 * comparable strings. Text put on disk after the store may have read the folder needs a reset
 * before the store is asked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <fmt/format.h>

#include "platform/Tests/CalendarStore/CalendarStoreFixture.hpp"

namespace Platform::Testing {
namespace {

// The unfolded content lines of every .ics file of a calendar folder (one file name per entry).
std::map<std::string, std::vector<std::string>> filesOf(const std::filesystem::path& folder) {
  std::map<std::string, std::vector<std::string>> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".ics") {
      continue;
    }
    std::string text = readAll(entry.path());
    std::string unfolded;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // iCalendar folds a long line as CR LF and a space, so these three characters vanish. The
      // step of 2 plus the loop's own increment skips exactly those three. Near the end of the
      // text compare sees fewer than three characters and simply does not match.
      if (text.compare(i, 3, "\r\n ") == 0) {
        i += 2;
        continue;
      }
      unfolded += text[i];
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < unfolded.size()) {
      const std::size_t end = unfolded.find("\r\n", start);
      // Without a further line end, end is npos and the length is far too large; substr cuts it to
      // what is left, so an unterminated last line is kept too. After a final CR LF start equals
      // the size and the loop ends without adding an empty line.
      lines.push_back(unfolded.substr(start, end - start));
      if (end == std::string::npos) {
        break;
      }
      start = end + 2;
    }
    files[entry.path().filename().string()] = lines;
  }
  return files;
}

// Matches a whole line, so parameters count: DTSTART with another TZID, or an RRULE with one more
// part, is not found.
bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Matches by prefix, unlike has. "GEO" therefore finds the property whatever its value, and
// "RRULE:FREQ=WEEKLY" finds the rule whether COUNT or UNTIL follows.
std::size_t count(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<std::size_t>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); }));
}

// A weekly series on Mondays 10:00-11:00 Berlin (4, 11, 18 and 25 November 2024) with an alarm, an
// extension property, a component the store does not use, and an override that moves 18 November to 12:00.
const std::string seriesText = calendarText(
    "BEGIN:VEVENT\r\nUID:series-1\r\nDTSTAMP:20241001T000000Z\r\nSEQUENCE:2\r\n"
    "DTSTART;TZID=Europe/Berlin:20241104T100000\r\nDTEND;TZID=Europe/Berlin:20241104T110000\r\n"
    "RRULE:FREQ=WEEKLY;COUNT=4\r\nSUMMARY:Review\r\nX-CUSTOM:keep me\r\n"
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Soon\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:series-1\r\nDTSTAMP:20241001T000000Z\r\nRECURRENCE-ID;TZID=Europe/Berlin:20241118T100000\r\n"
    "DTSTART;TZID=Europe/Berlin:20241118T120000\r\nDTEND;TZID=Europe/Berlin:20241118T130000\r\nSUMMARY:Moved\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VAVAILABILITY\r\nUID:busy-1\r\nX-PAYLOAD:data\r\nEND:VAVAILABILITY\r\n");

// One timed event, 10 June 2024 10:00-11:00 Berlin, which is 08:00-09:00 UTC in summer. The alarm,
// X-CUSTOM and the VAVAILABILITY component are here because the table test looks for them after
// each case. GEO belongs to the old location, and SEQUENCE starts at 0 so that a raise shows as 1.
const std::string singleText = calendarText(
    "BEGIN:VEVENT\r\nUID:single-1\r\nDTSTAMP:20240101T000000Z\r\nSEQUENCE:0\r\n"
    "DTSTART;TZID=Europe/Berlin:20240610T100000\r\nDTEND;TZID=Europe/Berlin:20240610T110000\r\n"
    "SUMMARY:Lunch\r\nLOCATION:Old place\r\nGEO:1.5;2.5\r\nX-CUSTOM:keep me\r\n"
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Soon\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VEVENT\r\n"
    "BEGIN:VAVAILABILITY\r\nUID:busy-1\r\nX-PAYLOAD:data\r\nEND:VAVAILABILITY\r\n");

using Files = std::map<std::string, std::vector<std::string>>;

// One row of the table test. The operation runs on a store that has just read the input; the check
// gets the files as the operation left them, and the store, through which it may query or even
// save again. The input is a pointer because the test compares its address to choose the file
// name.
struct WriteCase {
  const char* name;
  const std::string* input;
  std::function<void(CalendarStore&)> operation;
  std::function<void(const Files&, CalendarStore&)> check;
};

// The date is the one the rule gives, not the one an override moved to: nov18 (09:00 UTC) finds
// the override that starts at 11:00 UTC. A miss is recorded as a failure and yields an empty
// event, since a fatal ASSERT cannot be used in a function that returns a value.
StoreEvent occurrenceOn(CalendarStore& store, Date original) {
  auto found = store.occurrence("series-1", original);
  EXPECT_TRUE(found.has_value());
  return found.value_or(StoreEvent());
}

// Keeps the order in which the query answers, so comparisons with a list also check that order.
// The range is November in UTC, and nullopt sets no limit on the calendars.
std::vector<std::string> titlesInNovember(CalendarStore& store) {
  std::vector<std::string> titles;
  for (const StoreEvent& event : store.eventsMatching(store.predicateForEvents(utc(2024, 11, 1), utc(2024, 12, 1), std::nullopt))) {
    titles.push_back(fmt::format("{} {}", event.title, static_cast<long long>(event.startDate.timeIntervalSince1970())));
  }
  return titles;
}

// The expected counterpart of an entry of titlesInNovember; both must use the same format.
// at("Review", nov4) gives "Review 1730710800", the start in whole seconds since 1970.
std::string at(const char* title, Date date) {
  return fmt::format("{} {}", title, static_cast<long long>(date.timeIntervalSince1970()));
}

// Where the rule puts the four occurrences: 10:00 in Berlin is 09:00 UTC in November. For the 18th
// this is the original date, by which the override is addressed, and not its start.
const Date nov4 = utc(2024, 11, 4, 9), nov11 = utc(2024, 11, 11, 9), nov18 = utc(2024, 11, 18, 9),
           nov25 = utc(2024, 11, 25, 9);

// The rows cover both spans for saving and removing, on occurrences with and without an override.
// They look at the file text as well as the query, because a wrong RECURRENCE-ID or UNTIL can be
// hidden by one and shown by the other.
std::vector<WriteCase> writeCases() {
  return {
      {"update of a single event", &singleText,
       [](CalendarStore& store) {
         StoreEvent event = *store.eventWithIdentifier("single-1");
         event.title = "Dinner";
         event.notes = "Bring wine";
         event.location = "New place";
         store.saveEvent(event, CalendarSpan::thisEvent);
         EXPECT_EQ(event.title, "Dinner");  // refreshed in place
       },
       [](const Files& files, CalendarStore&) {
         const auto& lines = files.at("single-1.ics");
         EXPECT_TRUE(has(lines, "SUMMARY:Dinner"));
         EXPECT_TRUE(has(lines, "DESCRIPTION:Bring wine"));
         EXPECT_TRUE(has(lines, "LOCATION:New place"));
         EXPECT_EQ(count(lines, "GEO"), 0u);  // stale coordinates go with the old text
         // The file said 0, and the save raises it by one.
         EXPECT_TRUE(has(lines, "SEQUENCE:1"));
         EXPECT_TRUE(has(lines, "DTSTART;TZID=Europe/Berlin:20240610T100000"));
       }},
      {"this event on an occurrence without override adds one", &seriesText,
       [](CalendarStore& store) {
         StoreEvent event = occurrenceOn(store, nov11);
         event.title = "Special";
         store.saveEvent(event, CalendarSpan::thisEvent);
         EXPECT_TRUE(event.isDetached());
         EXPECT_EQ(event.occurrenceDate(), nov11);
       },
       [](const Files& files, CalendarStore& store) {
         const auto& lines = files.at("series.ics");
         // The master, the override of 18 November that was there before, and the new one for the
         // 11th.
         EXPECT_EQ(count(lines, "BEGIN:VEVENT"), 3u);
         // The override names the occurrence by its original start, in the zone form of the
         // master's DTSTART. The rule itself stays with the master alone, hence the single RRULE
         // below.
         EXPECT_TRUE(has(lines, "RECURRENCE-ID;TZID=Europe/Berlin:20241111T100000"));
         EXPECT_EQ(count(lines, "RRULE:FREQ=WEEKLY"), 1u);
         EXPECT_EQ(count(lines, "BEGIN:VALARM"), 2u);  // the override copies the master's alarm
         EXPECT_EQ(titlesInNovember(store), (std::vector<std::string>{at("Review", nov4), at("Special", nov11),
                                                                      at("Moved", utc(2024, 11, 18, 11)),
                                                                      at("Review", nov25)}));
       }},
      {"this event on an overridden occurrence changes the override", &seriesText,
       [](CalendarStore& store) {
         StoreEvent event = occurrenceOn(store, nov18);
         event.title = "Moved again";
         store.saveEvent(event, CalendarSpan::thisEvent);
       },
       [](const Files& files, CalendarStore& store) {
         const auto& lines = files.at("series.ics");
         // Still the master and one override: the existing one is rewritten, and no second one
         // with the same RECURRENCE-ID is added.
         EXPECT_EQ(count(lines, "BEGIN:VEVENT"), 2u);
         EXPECT_TRUE(has(lines, "SUMMARY:Moved again"));
         EXPECT_TRUE(has(lines, "SUMMARY:Review"));
         EXPECT_EQ(titlesInNovember(store).size(), 4u);
       }},
      {"future events at the first occurrence move the series and what refers to it", &seriesText,
       [](CalendarStore& store) {
         StoreEvent event = *store.eventWithIdentifier("series-1");
         // Start and end move together by 3600 seconds, so the series goes from 10:00 to 11:00
         // Berlin and keeps its length of an hour.
         event.startDate = event.startDate.addingTimeInterval(3600);
         event.endDate = event.endDate.addingTimeInterval(3600);
         event.title = "Later review";
         store.saveEvent(event, CalendarSpan::futureEvents);
       },
       [](const Files& files, CalendarStore& store) {
         const auto& lines = files.at("series.ics");
         EXPECT_TRUE(has(lines, "DTSTART;TZID=Europe/Berlin:20241104T110000"));
         // The override's reference follows the series from 10:00 to 11:00. Left at 10:00 it would
         // match no date of the moved rule, and the 18th would show both the ordinary occurrence
         // and the moved one. The override's own start stays at 12:00 Berlin, which is 11:00 UTC.
         EXPECT_TRUE(has(lines, "RECURRENCE-ID;TZID=Europe/Berlin:20241118T110000"));
         EXPECT_EQ(titlesInNovember(store),
                   (std::vector<std::string>{at("Later review", utc(2024, 11, 4, 10)), at("Later review", utc(2024, 11, 11, 10)),
                                             at("Moved", utc(2024, 11, 18, 11)), at("Later review", utc(2024, 11, 25, 10))}));
       }},
      {"future events at a later occurrence split the series", &seriesText,
       [](CalendarStore& store) {
         StoreEvent event = occurrenceOn(store, nov11);
         event.title = "New format";
         store.saveEvent(event, CalendarSpan::futureEvents);
         // The later part becomes a series with its own identifier, and the caller's value is
         // turned into an event of that new series by the save.
         EXPECT_NE(event.eventIdentifier(), "series-1");
         EXPECT_EQ(event.startDate, nov11);
       },
       [](const Files& files, CalendarStore& store) {
         ASSERT_EQ(files.size(), 2u);
         const auto& old = files.at("series.ics");
         // The old rule ends one second before the split: 11 November 10:00 Berlin is 09:00:00
         // UTC, so UNTIL is 08:59:59. It replaces COUNT, as a rule may not hold both.
         EXPECT_TRUE(has(old, "RRULE:FREQ=WEEKLY;UNTIL=20241111T085959Z"));
         EXPECT_EQ(count(old, "BEGIN:VEVENT"), 1u);
         // The new file's name is not known beforehand, so this takes whichever entry is not
         // series.ics. The size check above has to come first, since it makes the second entry
         // certain to exist.
         const auto& added = std::next(files.begin()) ->first == "series.ics" ? files.begin()->second
                                                                              : std::next(files.begin())->second;
         // Of the four occurrences one stays in the old series, which leaves 4 - 1 = 3. The
         // override of the 18th is one of these three and moves to the new file.
         EXPECT_TRUE(has(added, "RRULE:FREQ=WEEKLY;COUNT=3"));
         EXPECT_TRUE(has(added, "DTSTART;TZID=Europe/Berlin:20241111T100000"));
         EXPECT_TRUE(has(added, "SUMMARY:Moved"));  // the override kept its own title
         EXPECT_EQ(count(added, "UID:series-1"), 0u);
         EXPECT_EQ(count(added, "BEGIN:VALARM"), 1u);
         EXPECT_EQ(count(added, "X-CUSTOM:keep me"), 1u);
         EXPECT_EQ(titlesInNovember(store), (std::vector<std::string>{at("Review", nov4), at("New format", nov11),
                                                                      at("Moved", utc(2024, 11, 18, 11)),
                                                                      at("New format", nov25)}));
       }},
      {"remove this event adds an EXDATE in the start's form", &seriesText,
       [](CalendarStore& store) { store.removeEvent(occurrenceOn(store, nov11), CalendarSpan::thisEvent); },
       [](const Files& files, CalendarStore& store) {
         // The excluded date repeats the zone and local time of DTSTART, the form in which the
         // rule produces it.
         EXPECT_TRUE(has(files.at("series.ics"), "EXDATE;TZID=Europe/Berlin:20241111T100000"));
         EXPECT_EQ(titlesInNovember(store).size(), 3u);
       }},
      {"remove this event of an overridden occurrence drops the override", &seriesText,
       [](CalendarStore& store) { store.removeEvent(occurrenceOn(store, nov18), CalendarSpan::thisEvent); },
       [](const Files& files, CalendarStore& store) {
         EXPECT_EQ(count(files.at("series.ics"), "BEGIN:VEVENT"), 1u);
         // Dropping the override alone would bring back the ordinary "Review" on the 18th at
         // 10:00. The list shows that the date itself is gone too.
         EXPECT_EQ(titlesInNovember(store), (std::vector<std::string>{at("Review", nov4), at("Review", nov11),
                                                                      at("Review", nov25)}));
       }},
      {"remove future events ends the rule and drops later overrides", &seriesText,
       [](CalendarStore& store) { store.removeEvent(occurrenceOn(store, nov18), CalendarSpan::futureEvents); },
       [](const Files& files, CalendarStore& store) {
         // One second before the original date of the 18th, 09:00 UTC, and not before the 11:00
         // UTC to which the override had moved it.
         EXPECT_TRUE(has(files.at("series.ics"), "RRULE:FREQ=WEEKLY;UNTIL=20241118T085959Z"));
         EXPECT_EQ(count(files.at("series.ics"), "BEGIN:VEVENT"), 1u);
         EXPECT_EQ(titlesInNovember(store), (std::vector<std::string>{at("Review", nov4), at("Review", nov11)}));
       }},
      {"all-day to timed and back", &singleText,
       [](CalendarStore& store) {
         StoreEvent event = *store.eventWithIdentifier("single-1");
         event.isAllDay = true;
         // Midnight in Berlin on 10 June is 22:00 UTC the day before, in summer time. The end is
         // the last second of the same local day.
         event.startDate = utc(2024, 6, 9, 22);
         event.endDate = utc(2024, 6, 10, 21, 59, 59);
         store.saveEvent(event, CalendarSpan::thisEvent);
         EXPECT_TRUE(event.isAllDay);
         EXPECT_EQ(event.endDate, utc(2024, 6, 10, 21, 59, 59));
       },
       [](const Files& files, CalendarStore& store) {
         const auto& lines = files.at("single-1.ics");
         EXPECT_TRUE(has(lines, "DTSTART;VALUE=DATE:20240610"));
         // DTEND is exclusive for dates: an event that lasts through 10 June ends on the 11th in
         // the file, while the store's value ends at 23:59:59 local time on the 10th.
         EXPECT_TRUE(has(lines, "DTEND;VALUE=DATE:20240611"));
         // The way back runs inside the check, after the all-day text has been looked at. The zone
         // is cleared first, so that the save has to supply Europe/Berlin itself.
         StoreEvent event = *store.eventWithIdentifier("single-1");
         event.isAllDay = false;
         event.timeZone.reset();
         event.startDate = utc(2024, 6, 12, 8);
         event.endDate = utc(2024, 6, 12, 9);
         store.saveEvent(event, CalendarSpan::thisEvent);
         EXPECT_EQ(event.timeZone, "Europe/Berlin");
         EXPECT_EQ(event.startDate, utc(2024, 6, 12, 8));
       }},
  };
}

// Gives each row a fresh store and an otherwise empty root, runs the operation, then the row's own
// check, and last the checks that hold for all rows.
TEST_F(CalendarStoreTest, WritesChangeOnlyWhatTheSpanReaches) {
  for (const WriteCase& c : writeCases()) {
    SCOPED_TRACE(c.name);
    restart(options());
    std::filesystem::remove_all(root_);
    put("work", c.input == &seriesText ? "series.ics" : "single-1.ics", *c.input);
    // The folder was emptied and filled directly on disk, so the store is told to look again
    // before the operation asks it for events.
    store().reset();
    c.operation(store());
    const Files files = filesOf(root_ / "work");
    c.check(files, store());
    // Read anew rather than taken from the snapshot, because a check can save too, as the all-day
    // row does.
    for (const auto& [name, lines] : filesOf(root_ / "work")) {
      SCOPED_TRACE(name);
      // What the store does not edit has to survive in every file left, including both halves of a
      // split series. Alarms and X-CUSTOM may appear more than once, since an override can copy
      // them from its master; the VAVAILABILITY component stands beside the events and must stay
      // single.
      EXPECT_GE(count(lines, "BEGIN:VALARM"), 1u);
      EXPECT_GE(count(lines, "X-CUSTOM:keep me"), 1u);
      EXPECT_EQ(count(lines, "BEGIN:VAVAILABILITY"), 1u);
    }
  }
}

// Occurrences a query hands out share what their series has in common; each still saves as the
// occurrence it is.
// Another program's event moved in time: the revision rises from what the file says (absent counts
// as 0) and is never lowered or reset.
TEST_F(CalendarStoreTest, AMoveRaisesTheFilesRevision) {
  struct Row {
    const char* name;
    const char* sequenceLine;  // in the file before the move, empty for none
    const char* expected;
  };
  for (const Row& row : {Row{"none", "", "SEQUENCE:1"}, Row{"zero", "SEQUENCE:0\r\n", "SEQUENCE:1"},
                         Row{"five", "SEQUENCE:5\r\n", "SEQUENCE:6"}}) {
    SCOPED_TRACE(row.name);
    restart(options());
    std::filesystem::remove_all(root_);
    put("work", "other.ics",
        calendarText(std::string("BEGIN:VEVENT\r\nUID:other-1\r\nDTSTAMP:20240101T000000Z\r\n") + row.sequenceLine +
                     "DTSTART;TZID=Europe/Berlin:20240610T100000\r\nDTEND;TZID=Europe/Berlin:20240610T110000\r\n"
                     "SUMMARY:Lunch\r\nEND:VEVENT\r\n"));
    store().reset();
    StoreEvent event = *store().eventWithIdentifier("other-1");
    event.startDate = event.startDate.addingTimeInterval(3600);
    event.endDate = event.endDate.addingTimeInterval(3600);
    store().saveEvent(event, CalendarSpan::thisEvent);
    const auto lines = filesOf(root_ / "work").at("other.ics");
    EXPECT_TRUE(has(lines, row.expected));
    // The raised number replaces the old line instead of joining it, and a file that had none
    // gains exactly one.
    EXPECT_EQ(count(lines, "SEQUENCE"), 1u);
    EXPECT_TRUE(has(lines, "DTSTART;TZID=Europe/Berlin:20240610T110000"));
  }
}

// The events come from a range query here rather than from occurrence(). Whatever they share
// inside, a save has to act on the date of the one that was picked.
TEST_F(CalendarStoreTest, OccurrencesFromAQuerySaveAsThemselves) {
  struct Row {
    const char* name;
    Date original;
    CalendarSpan span;
    std::vector<std::string> titles;
  };
  // The override of the 18th, 12:00 in Berlin. No row touches it, so it stands in all the expected
  // lists.
  const Date moved = utc(2024, 11, 18, 11);
  // The first occurrence is the telling one: it starts where the master does, yet saving it for
  // this event alone must leave the others as "Review". For the last one both spans give the same
  // list, because nothing follows it.
  const std::vector<Row> rows = {
      {"first, this event", nov4, CalendarSpan::thisEvent,
       {at("Special", nov4), at("Review", nov11), at("Moved", moved), at("Review", nov25)}},
      {"second, this event", nov11, CalendarSpan::thisEvent,
       {at("Review", nov4), at("Special", nov11), at("Moved", moved), at("Review", nov25)}},
      {"last, this event", nov25, CalendarSpan::thisEvent,
       {at("Review", nov4), at("Review", nov11), at("Moved", moved), at("Special", nov25)}},
      {"last, future events", nov25, CalendarSpan::futureEvents,
       {at("Review", nov4), at("Review", nov11), at("Moved", moved), at("Special", nov25)}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    restart(options());
    std::filesystem::remove_all(root_);
    put("work", "series.ics", seriesText);
    store().reset();
    const auto found =
        store().eventsMatching(store().predicateForEvents(utc(2024, 11, 1), utc(2024, 12, 1), std::nullopt));
    // Compares the original date instead of the start, which for an override is a different time.
    const auto it = std::find_if(found.begin(), found.end(),
                                 [&](const StoreEvent& event) { return event.occurrenceDate() == row.original; });
    ASSERT_NE(it, found.end());
    StoreEvent event = *it;
    event.title = "Special";
    store().saveEvent(event, row.span);
    // A save that mistook the occurrence for its series would hand back the series' start, nov4,
    // for the later rows.
    EXPECT_EQ(event.startDate, row.original);
    EXPECT_EQ(titlesInNovember(store()), row.titles);
  }
}

// What the occurrences of a query share stays theirs alone once one of them changes it: the other
// values, and the next query, still show what the store holds.
TEST_F(CalendarStoreTest, AChangedOccurrenceLeavesTheOthersAsTheyWere) {
  put("work", "series.ics", seriesText);
  auto found = events(utc(2024, 11, 1), utc(2024, 12, 1));
  ASSERT_EQ(found.size(), 4u);
  ASSERT_TRUE(found[0].calendar.has_value());
  ASSERT_EQ(found[0].recurrenceRules.size(), 1u);
  // Copies taken before anything is changed, as the measure for the untouched events and for the
  // second query.
  const StoreCalendar calendar = *found[0].calendar;
  const StoreRecurrenceRule rule = found[0].recurrenceRules[0];
  // Four kinds of change on three events: writing into the shared calendar, growing the rules,
  // emptying them, and dropping the calendar. The event at index 2 is left alone altogether.
  found[0].calendar->title = "Renamed";
  found[0].recurrenceRules.push_back(rule);
  found[1].recurrenceRules.clear();
  found[3].calendar = std::nullopt;
  EXPECT_EQ(found[0].calendar->title, "Renamed");
  EXPECT_EQ(found[0].recurrenceRules.size(), 2u);
  EXPECT_TRUE(found[1].recurrenceRules.empty());
  EXPECT_FALSE(found[3].calendar.has_value());
  for (const StoreEvent* untouched : {&found[1], &found[2]}) {
    ASSERT_TRUE(untouched->calendar.has_value());
    EXPECT_EQ(*untouched->calendar, calendar);
  }
  // Index 3 lost only its calendar, so its rules must still be there; likewise index 1 above lost
  // only its rules and keeps its calendar.
  EXPECT_EQ(found[2].recurrenceRules.size(), 1u);
  EXPECT_EQ(found[3].recurrenceRules.size(), 1u);
  for (const StoreEvent& again : events(utc(2024, 11, 1), utc(2024, 12, 1))) {
    ASSERT_TRUE(again.calendar.has_value());
    EXPECT_EQ(*again.calendar, calendar);
    ASSERT_EQ(again.recurrenceRules.size(), 1u);
    EXPECT_EQ(again.recurrenceRules[0], rule);
  }
}

// UNTIL has to take the form that DTSTART calls for: UTC for a start in UTC or with a zone, local
// time without Z for a floating one, a plain date for an all-day one.
TEST_F(CalendarStoreTest, RemovingFutureEventsEndsTheRuleInTheStartsForm) {
  struct Case {
    const char* dtstart;
    Date occurrence;
    const char* until;
  };
  // In each row the third of five daily occurrences is removed with all that follow. Timed rules
  // end a second earlier: 10:00:00 becomes 09:59:59, or 08:59:59Z when 10:00 is Berlin time in
  // winter. The all-day occurrence of 3 January starts at 23:00 UTC on the 2nd, and its rule ends
  // with the date 20240102, since UNTIL includes its own day.
  const Case cases[] = {{"DTSTART:20240101T100000Z", utc(2024, 1, 3, 10), "RRULE:FREQ=DAILY;UNTIL=20240103T095959Z"},
                        {"DTSTART:20240101T100000", utc(2024, 1, 3, 9), "RRULE:FREQ=DAILY;UNTIL=20240103T095959"},
                        {"DTSTART;VALUE=DATE:20240101", utc(2024, 1, 2, 23), "RRULE:FREQ=DAILY;UNTIL=20240102"},
                        {"DTSTART;TZID=Europe/Berlin:20240101T100000", utc(2024, 1, 3, 9),
                         "RRULE:FREQ=DAILY;UNTIL=20240103T085959Z"}};
  for (std::size_t index = 0; index < std::size(cases); ++index) {
    const Case& c = cases[index];
    SCOPED_TRACE(c.dtstart);
    // The root is not emptied between rows, so each has its own UID and its own calendar folder.
    const std::string uid = "u" + std::to_string(index);
    put("cal" + std::to_string(index), "item.ics",
        calendarText("BEGIN:VEVENT\r\nUID:" + uid + "\r\n" + c.dtstart + "\r\nRRULE:FREQ=DAILY;COUNT=5\r\nEND:VEVENT\r\n"));
    store().reset();
    const auto occurrence = store().occurrence(uid, c.occurrence);
    ASSERT_TRUE(occurrence.has_value());
    store().removeEvent(*occurrence, CalendarSpan::futureEvents);
    EXPECT_TRUE(has(filesOf(root_ / ("cal" + std::to_string(index))).at("item.ics"), c.until));
    // Limited to this row's calendar; otherwise the occurrences left by earlier rows would be
    // counted too. Those of 1 and 2 January remain.
    const auto left = store().eventsMatching(store().predicateForEvents(
        utc(2023, 12, 1), utc(2024, 2, 1), std::vector<StoreCalendar>{*store().calendarWithIdentifier("cal" + std::to_string(index))}));
    EXPECT_EQ(left.size(), 2u);
  }
}

TEST_F(CalendarStoreTest, NewEventsAreWrittenWithTheirZoneAndReadBack) {
  calendarFolder("personal");
  StoreEvent event = store().newEvent();
  ASSERT_TRUE(event.calendar.has_value());
  event.title = "Planning";
  event.startDate = utc(2024, 7, 1, 8);
  event.endDate = utc(2024, 7, 1, 9);
  event.notes = "Agenda";
  StoreRecurrenceRule weekly;
  weekly.frequency = RecurrenceFrequency::weekly;
  weekly.interval = 2;
  // Day 2 is Monday and day 4 Wednesday, as the BYDAY=MO,WE below shows; with 0 as the second
  // number no ordinal is written before the day.
  weekly.daysOfTheWeek = {{2, 0}, {4, 0}};
  event.recurrenceRules = {weekly};
  store().saveEvent(event, CalendarSpan::thisEvent);
  // The identifier is read after the save and also names the file.
  const std::string uid = event.eventIdentifier();
  ASSERT_FALSE(uid.empty());
  const Files files = filesOf(root_ / "personal");
  const auto& lines = files.at(uid + ".ics");
  EXPECT_TRUE(has(lines, "PRODID:-//Vorna//Vorna 1.0//EN"));
  EXPECT_TRUE(has(lines, "DTSTART;TZID=Europe/Berlin:20240701T100000"));
  // A TZID in the file needs its zone's definition beside it, so that other programs can resolve
  // the local time.
  EXPECT_TRUE(has(lines, "BEGIN:VTIMEZONE"));
  EXPECT_TRUE(has(lines, "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE"));
  EXPECT_EQ(count(lines, "BEGIN:STANDARD") + count(lines, "BEGIN:DAYLIGHT"), 2u);  // compact, not every transition
  // A fresh store reads the same values.
  restart(options());
  const auto read = store().eventWithIdentifier(uid);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->title, "Planning");
  EXPECT_EQ(read->notes, "Agenda");
  EXPECT_EQ(read->startDate, utc(2024, 7, 1, 8));
  EXPECT_EQ(read->recurrenceRules.size(), 1u);
  EXPECT_EQ(read->recurrenceRules[0].daysOfTheWeek, weekly.daysOfTheWeek);
}

TEST_F(CalendarStoreTest, RuleChangesNeedTheFutureSpanOnAnExistingSeries) {
  put("work", "series.ics", seriesText);
  StoreEvent event = occurrenceOn(store(), nov11);
  event.recurrenceRules.clear();
  // A rule belongs to the whole series, so changing it through one occurrence is refused. The try
  // block is used to look at the error's code as well, and FAIL reports a save that went through.
  try {
    store().saveEvent(event, CalendarSpan::thisEvent);
    FAIL() << "saved";
  } catch (const CalendarStoreError& error) {
    EXPECT_EQ(error.code, CalendarStoreError::Code::invalidSpan);
  }
  // Byte for byte the old text: the refusal comes before anything is written.
  EXPECT_EQ(readAll(root_ / "work" / "series.ics"), seriesText);
}

TEST_F(CalendarStoreTest, MovingKeepsTheUidAndRetiresTheSource) {
  put("home", "single-1.ics", singleText);
  calendarFolder("work");
  StoreEvent event = *store().eventWithIdentifier("single-1");
  // Giving the event another calendar is what makes the save a move. The title changes in the same
  // save, so the new file and the retired one can be told apart.
  event.calendar = store().calendarWithIdentifier("work");
  event.title = "Moved lunch";
  store().saveEvent(event, CalendarSpan::thisEvent);
  EXPECT_FALSE(std::filesystem::exists(root_ / "home" / "single-1.ics"));
  const auto moved = store().eventWithIdentifier("single-1");
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(moved->calendar->calendarIdentifier, "work");
  EXPECT_EQ(moved->calendarItemIdentifier(), "work/single-1.ics");
  EXPECT_EQ(moved->title, "Moved lunch");
  const auto history = historyFiles();
  ASSERT_EQ(history.size(), 1u);
  // History keeps the source as it was before the save, with the old title, in a folder named
  // after the calendar it came from.
  EXPECT_EQ(readAll(history[0]), singleText);
  EXPECT_EQ(history[0].parent_path().filename(), "home");
}

TEST_F(CalendarStoreTest, DeletionMovesTheFileIntoHistory) {
  put("home", "single-1.ics", singleText);
  store().removeEvent(*store().eventWithIdentifier("single-1"), CalendarSpan::thisEvent);
  EXPECT_FALSE(std::filesystem::exists(root_ / "home" / "single-1.ics"));
  EXPECT_FALSE(store().eventWithIdentifier("single-1").has_value());
  const auto history = historyFiles();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(readAll(history[0]), singleText);
  // Only the beginning of the name is fixed; the content is the deleted file unchanged.
  EXPECT_TRUE(history[0].filename().string().starts_with("single-1."));
}

TEST_F(CalendarStoreTest, StagedChangesApplyOnCommitAndVanishOnRollback) {
  put("home", "single-1.ics", singleText);
  StoreEvent event = *store().eventWithIdentifier("single-1");
  event.title = "Staged";
  // The last argument, false, stages the save without applying it. After the rollback the commit
  // finds nothing to apply, so the title is still "Lunch".
  store().saveEvent(event, CalendarSpan::thisEvent, false);
  store().rollback();
  store().commit();
  EXPECT_EQ(store().eventWithIdentifier("single-1")->title, "Lunch");
  store().saveEvent(event, CalendarSpan::thisEvent, false);
  // Until the commit, reads answer from the stored state and do not show the staged title.
  EXPECT_EQ(store().eventWithIdentifier("single-1")->title, "Lunch");
  store().commit();
  EXPECT_EQ(store().eventWithIdentifier("single-1")->title, "Staged");
}

}  // namespace
}  // namespace Platform::Testing
