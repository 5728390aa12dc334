/*
 * Checks how the store turns folders and files into calendars, items and events, and how each of
 * them is addressed and ordered. The tests write small iCalendar files, let the store read them
 * and compare identifiers, start dates and problem reports with hand-computed values. An item is
 * named by folder and file, an event by its UID with or without the folder in front, and the order
 * of calendars decides when a bare UID fits several. The last test rebuilds the store with
 * different thread counts and requires identical results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <iterator>
#include <string>

#include "platform/Tests/CalendarStore/CalendarStoreFixture.hpp"

namespace Platform::Testing {
namespace {

// An empty uid leaves the UID line out altogether instead of writing an empty one. Start and end
// are the same instant, so the event has no length.
std::string event(const std::string& uid, const char* start = "20240610T100000Z") {
  return calendarText("BEGIN:VEVENT\r\n" + (uid.empty() ? std::string() : "UID:" + uid + "\r\n") + "DTSTART:" + start +
                      "\r\nDTEND:" + start + "\r\nSUMMARY:E\r\nEND:VEVENT\r\n");
}

TEST_F(CalendarStoreTest, CalendarsComeFromFoldersWithTheirMetadata) {
  put("b-work", "x.ics", event("w"));
  put("b-work", "displayname", "Work\n");
  put("b-work", "color", "#3A87FD\n");
  put("a-home", "order", "2\n");
  put("a-home", "color", "#11223344");
  put("c-shared", "displayname", "Shared");
  put("c-shared", "order", "1");
  calendarFolder(".hidden");
  put("b-work", "contact.vcf", "BEGIN:VCARD\r\nEND:VCARD\r\n");
  // A collection kept elsewhere (by a sync tool, say) and linked in.
  std::filesystem::create_directories(base_ / "elsewhere");
  // The link points to a directory outside the root, so a scan has to follow it to count "linked"
  // as a calendar.
  std::filesystem::create_directory_symlink(base_ / "elsewhere", root_ / "linked");
  auto withReadOnly = options();
  withReadOnly.readOnlyCalendars = {"c-shared"};
  // The read-only list is part of the options, so it takes a new store to apply it.
  restart(withReadOnly);

  // Both calendars with an order file come first, 1 before 2. The other two fall back to their
  // titles, "linked" and "Work". Comparing raw bytes would put the capital W first, and comparing
  // identifiers would put b-work first, so the expected list needs a title order that ignores
  // case.
  const auto calendars = store().calendarsForEvents();
  std::vector<std::string> identifiers;
  for (const auto& calendar : calendars) {
    identifiers.push_back(calendar.calendarIdentifier);
  }
  // "order" first, then title, then identifier.
  EXPECT_EQ(identifiers, (std::vector<std::string>{"c-shared", "a-home", "linked", "b-work"}));
  const StoreCalendar work = *store().calendarWithIdentifier("b-work");
  EXPECT_EQ(work.title, "Work");
  // Six hex digits give an opaque colour, with alpha 255; in the eight-digit form of a-home the
  // last pair, 44, is the alpha. The newline that ends the file is not part of the value.
  EXPECT_EQ(work.color, (StoreColor{0x3A, 0x87, 0xFD, 255}));
  EXPECT_FALSE(work.colorIsFallback);
  EXPECT_TRUE(work.allowsContentModifications);
  EXPECT_EQ(work.source.sourceType, CalendarSourceType::local);
  EXPECT_EQ(store().calendarWithIdentifier("a-home")->color, (StoreColor{0x11, 0x22, 0x33, 0x44}));
  EXPECT_EQ(store().calendarWithIdentifier("a-home")->title, "a-home");
  EXPECT_TRUE(store().calendarWithIdentifier("linked")->colorIsFallback);
  EXPECT_FALSE(store().calendarWithIdentifier("c-shared")->allowsContentModifications);
  // c-shared sorts first but is read-only, so the default for new events is the next calendar,
  // which can be written.
  EXPECT_EQ(store().defaultCalendarForNewEvents()->calendarIdentifier, "a-home");
  EXPECT_EQ(store().sources().size(), 1u);
  EXPECT_EQ(store().problems().size(), 0u);  // the .vcf file is no item

  // Marking a calendar read-only has to stop a save as well as show in its flag.
  StoreEvent shared = store().newEvent();
  shared.calendar = store().calendarWithIdentifier("c-shared");
  EXPECT_THROW(store().saveEvent(shared, CalendarSpan::thisEvent), CalendarStoreError);
}

TEST_F(CalendarStoreTest, IdentifiersFollowTheUidAndStoreOrder) {
  put("first", "order", "1");
  put("first", "invite.ics", event("shared-uid"));
  put("second", "order", "2");
  put("second", "copy.ics", event("shared-uid", "20240611T100000Z"));
  put("second", "twin.ics", event("twin"));
  put("second", "twin2.ics", event("twin", "20240612T100000Z"));
  put("second", "anonymous.ics", event(""));
  put("second", "todo.ics",
      calendarText("BEGIN:VTODO\r\nUID:todo-1\r\nSUMMARY:Buy milk\r\nEND:VTODO\r\n"));

  // Both folders hold this UID. The bare form goes to the calendar that sorts first, so the copy
  // in "second" can only be reached with its folder in front.
  const auto bare = store().eventWithIdentifier("shared-uid");
  ASSERT_TRUE(bare.has_value());
  EXPECT_EQ(bare->calendarItemIdentifier(), "first/invite.ics");
  EXPECT_EQ(store().eventWithIdentifier("first/shared-uid")->calendarItemIdentifier(), "first/invite.ics");
  const auto qualified = store().eventWithIdentifier("second/shared-uid");
  ASSERT_TRUE(qualified.has_value());
  EXPECT_EQ(qualified->eventIdentifier(), "second/shared-uid");
  EXPECT_EQ(qualified->calendarItemExternalIdentifier(), "shared-uid");

  // A second file with the same UID in one folder: addressed by its item only, and read-only.
  EXPECT_EQ(store().eventWithIdentifier("twin")->calendarItemIdentifier(), "second/twin.ics");
  const auto item = store().calendarItemWithIdentifier("second/twin2.ics");
  ASSERT_TRUE(item.has_value());
  StoreEvent duplicate = std::get<StoreEvent>(*item);
  // The UID already leads to twin.ics, so the second file gets an empty event identifier;
  // otherwise a lookup by that identifier would return a different event.
  EXPECT_EQ(duplicate.eventIdentifier(), "");
  duplicate.title = "Changed";
  EXPECT_THROW(store().saveEvent(duplicate, CalendarSpan::thisEvent), CalendarStoreError);
  const auto problems = store().problems();
  // Just one problem: the same UID in two different folders is allowed, and neither the file
  // without a UID nor the to-do counts as a fault.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].kind, StoreProblem::Kind::duplicateUid);

  // Without UID: no event identifier, found through the item.
  const auto anonymous = store().calendarItemWithIdentifier("second/anonymous.ics");
  ASSERT_TRUE(anonymous.has_value());
  EXPECT_EQ(std::get<StoreEvent>(*anonymous).eventIdentifier(), "");

  // A to-do is an item, not an event.
  const auto todo = store().calendarItemWithIdentifier("second/todo.ics");
  ASSERT_TRUE(todo.has_value());
  EXPECT_EQ(std::get<StoreNonEventItem>(*todo).kind, "VTODO");
  EXPECT_FALSE(store().eventWithIdentifier("todo-1").has_value());
  EXPECT_FALSE(store().calendarItemWithIdentifier("second/missing.ics").has_value());
  // An item identifier is a folder and a file name, so one that climbs out of the root with ".."
  // finds nothing.
  EXPECT_FALSE(store().calendarItemWithIdentifier("../second/todo.ics").has_value());
}

TEST_F(CalendarStoreTest, ASeriesIsFoundByItsFirstRemainingOccurrence) {
  // COUNT=5 covers 1 to 5 January, and the EXDATE removes the first of these without adding a
  // sixth. The series is therefore found at 2 January, 10:00.
  put("cal", "s.ics",
      calendarText("BEGIN:VEVENT\r\nUID:s\r\nDTSTART:20240101T100000Z\r\nDTEND:20240101T110000Z\r\n"
                   "RRULE:FREQ=DAILY;COUNT=5\r\nEXDATE:20240101T100000Z\r\nEND:VEVENT\r\n"));
  const auto first = store().eventWithIdentifier("s");
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->startDate, utc(2024, 1, 2, 10));
  EXPECT_TRUE(first->hasRecurrenceRules());
  const auto third = store().occurrence("s", utc(2024, 1, 3, 10));
  ASSERT_TRUE(third.has_value());
  EXPECT_EQ(third->startDate, utc(2024, 1, 3, 10));
  // An occurrence is looked up by its exact start: 1 January is excluded, and on 3 January the
  // instance begins at 10:00, not 11:00.
  EXPECT_FALSE(store().occurrence("s", utc(2024, 1, 1, 10)).has_value());
  EXPECT_FALSE(store().occurrence("s", utc(2024, 1, 3, 11)).has_value());
}

// An open series whose first instances are excluded is found by the first one left, however far
// on it lies: inside the first week, the first two months, the first year, or years later; an
// RDATE soon after DTSTART comes first.
TEST_F(CalendarStoreTest, AnOpenSeriesIsFoundByItsFirstRemainingOccurrence) {
  // EXDATEs of the first `count` instances, `step` days apart, from DTSTART (1 January 2024, 10:00 UTC).
  const auto excluding = [](int count, int step) {
    std::string lines;
    for (int n = 0; n < count; ++n) {
      // Adding whole days of 86400 seconds keeps the time at 10:00 because the dates are in UTC,
      // where no clock change shifts them.
      const auto unix = static_cast<time_t>(utc(2024, 1, 1, 10).timeIntervalSince1970() + n * step * 86400.0);
      std::tm fields{};
      gmtime_r(&unix, &fields);
      char text[32];
      std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &fields);
      lines += std::string("EXDATE:") + text + "\r\n";
    }
    return lines;
  };
  struct Row {
    const char* name;
    const char* rule;
    std::string more;
    Date first;
  };
  // The expected dates follow from counting on from 1 January 2024, a leap year. A hundred days on
  // is 10 April (31 + 29 + 31 = 91 days reach 1 April), seven weeks are 49 days and reach 19
  // February, and 400 days reach 4 February 2025. In the last row the RDATE of 3 January comes
  // before the next weekly instance on 8 January.
  const Row rows[] = {
      {"nothing excluded", "FREQ=DAILY", "", utc(2024, 1, 1, 10)},
      {"three days excluded", "FREQ=DAILY", excluding(3, 1), utc(2024, 1, 4, 10)},
      {"thirty days excluded", "FREQ=DAILY", excluding(30, 1), utc(2024, 1, 31, 10)},
      {"a hundred days excluded", "FREQ=DAILY", excluding(100, 1), utc(2024, 4, 10, 10)},
      {"seven weeks excluded", "FREQ=WEEKLY", excluding(7, 7), utc(2024, 2, 19, 10)},
      {"every 400 days, the first excluded", "FREQ=DAILY;INTERVAL=400", excluding(1, 400), utc(2025, 2, 4, 10)},
      {"an RDATE after the excluded start", "FREQ=WEEKLY", excluding(1, 7) + "RDATE:20240103T100000Z\r\n",
       utc(2024, 1, 3, 10)},
  };
  // All files are written before the first call of store(), so a single start reads every row. The
  // index in the UID ties each file to its row in the second loop.
  for (std::size_t index = 0; index < std::size(rows); ++index) {
    const std::string uid = "s" + std::to_string(index);
    put("cal", uid + ".ics",
        calendarText("BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTART:20240101T100000Z\r\nDTEND:20240101T110000Z\r\nRRULE:" +
                     rows[index].rule + "\r\n" + rows[index].more + "END:VEVENT\r\n"));
  }
  for (std::size_t index = 0; index < std::size(rows); ++index) {
    const Row& row = rows[index];
    SCOPED_TRACE(row.name);
    const auto first = store().eventWithIdentifier("s" + std::to_string(index));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->startDate, row.first);
  }
}

TEST_F(CalendarStoreTest, ResultsAreOrderedByStartCalendarAndUid) {
  // zz starts an hour earlier and comes first although its calendar sorts last. The other three
  // share 10:00: calendar a goes before b, and inside a the UID decides, so xx from 4.ics precedes
  // yy from 3.ics.
  put("b", "order", "2");
  put("a", "order", "1");
  put("b", "1.ics", event("zz", "20240610T090000Z"));
  put("b", "2.ics", event("aa"));
  put("a", "3.ics", event("yy"));
  put("a", "4.ics", event("xx"));
  std::vector<std::string> uids;
  for (const auto& found : events(utc(2024, 6, 1), utc(2024, 7, 1))) {
    uids.push_back(found.calendarItemExternalIdentifier());
  }
  EXPECT_EQ(uids, (std::vector<std::string>{"zz", "xx", "yy", "aa"}));
}

// The files of a big folder are read on several threads: the store must hold what one thread
// reading them in name order finds, shared zones, duplicate UIDs and broken files alike.
TEST_F(CalendarStoreTest, AFolderReadOnSeveralThreadsHoldsWhatOneThreadReads) {
  // This zone name means something only through the VTIMEZONE beside it, at a fixed +03:00. Many
  // files carry the same definition, so reading threads meet it at the same time.
  const std::string office =
      "BEGIN:VTIMEZONE\r\nTZID:My Office Time\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
      "TZOFFSETFROM:+0300\r\nTZOFFSETTO:+0300\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
  const auto body = [](const std::string& uid, const std::string& times, const std::string& more = {}) {
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\n" + times + "SUMMARY:Event " + uid + "\r\n" + more + "END:VEVENT\r\n";
  };
  for (int n = 0; n < 640; ++n) {
    const std::string uid = "e" + std::to_string(n);
    // Days run from 10 to 27, so they have two digits and, even with the weekly repeats of case 4,
    // stay inside the window read below: 27 June plus four weeks is 25 July.
    const std::string day = std::to_string(10 + n % 18);
    std::string text;
    switch (n % 8) {
      case 0: text = calendarText(body(uid, "DTSTART:202406" + day + "T100000Z\r\nDTEND:202406" + day + "T110000Z\r\n")); break;
      case 1: text = calendarText(body(uid, "DTSTART;TZID=Europe/Berlin:202406" + day + "T090000\r\nDTEND;TZID=Europe/Berlin:202406" + day + "T093000\r\n")); break;
      case 2: text = calendarText(office + body(uid, "DTSTART;TZID=My Office Time:202406" + day + "T080000\r\nDTEND;TZID=My Office Time:202406" + day + "T090000\r\n")); break;
      case 3: text = calendarText(body(uid, "DTSTART;VALUE=DATE:202406" + day + "\r\nDTEND;VALUE=DATE:202406" + std::to_string(11 + n % 18) + "\r\n")); break;
      case 4: text = calendarText(body(uid, "DTSTART;TZID=/mozilla.org/20050126_1/America/New_York:202406" + day + "T070000\r\nDURATION:PT45M\r\n", "RRULE:FREQ=WEEKLY;COUNT=5\r\n")); break;
      // Dividing by 16 pairs the files: n = 5 and n = 13 both give dup-0. The 80 files make 40
      // pairs, but n = 597 and n = 605 fall on either side of the split at 600. They land in
      // different folders, which leaves 39 duplicates.
      case 5: text = calendarText(body("dup-" + std::to_string(n / 16), "DTSTART:202406" + day + "T120000Z\r\nDTEND:202406" + day + "T130000Z\r\n")); break;
      case 6: text = n % 16 == 6 ? "not a calendar\r\n" : calendarText("BEGIN:VTODO\r\nUID:" + uid + "\r\nEND:VTODO\r\n"); break;
      default: text = calendarText(body(uid, "DTSTART:202406" + day + "T150000\r\nDTEND:202406" + day + "T160000\r\n")); break;
    }
    put(n < 600 ? "big" : "small", uid + ".ics", text);
  }
  // Rebuilds the store so that the files are read afresh, then flattens events and problems into
  // lines that one comparison can cover. The event identifier is included because it is empty for
  // a duplicate and so shows which file of a pair kept the UID.
  const auto read = [&](unsigned threads) {
    auto withThreads = options();
    withThreads.readThreads = threads;
    restart(withThreads);
    std::vector<std::string> lines;
    for (const StoreEvent& e : events(utc(2024, 6, 1), utc(2024, 8, 1))) {
      lines.push_back(e.eventIdentifier() + " " + e.calendarItemIdentifier() + " " + e.title + " " +
                      std::to_string(e.startDate.timeIntervalSince1970()) + " " +
                      std::to_string(e.endDate.timeIntervalSince1970()) + (e.isAllDay ? " all-day " : " ") +
                      e.timeZone.value_or("floating"));
    }
    for (const StoreProblem& problem : store().problems()) {
      lines.push_back("problem " + problem.calendarItemIdentifier + " " + std::to_string(static_cast<int>(problem.kind)) +
                      " " + problem.detail);
    }
    return lines;
  };
  const auto one = read(1);
  // The lower bound makes sure the comparisons below are about a large result and not two lists
  // that are equally short.
  ASSERT_GT(one.size(), 900u);
  EXPECT_EQ(std::ranges::count_if(one, [](const std::string& line) { return line.starts_with("problem"); }), 79);  // 39 duplicate UIDs, 40 unreadable files
  EXPECT_EQ(read(4), one);
  EXPECT_EQ(read(0), one);
}

}  // namespace
}  // namespace Platform::Testing
