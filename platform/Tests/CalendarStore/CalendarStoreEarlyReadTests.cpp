/*
 * Checks that a store can answer a query from a saved index before its first full read, with
 * exactly the values the full read gives. Each test follows the same path: write calendar files,
 * start a store and query it so that it saves the index, change something, then start a new store
 * that finds the index but has read nothing. The early visit has to come first on that store,
 * since a full read ends the chance of one. Where the index cannot be used, the early visit must
 * return false and hand out nothing, and the normal query must still work. The last test covers
 * the text format of the index by itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Base/AtomicFile.hpp"
#include "platform/CalendarStore/CalendarFileIndex.hpp"
#include "platform/Tests/CalendarStore/CalendarStoreFixture.hpp"

namespace Platform::Testing {
namespace {

// Builds a file with one event. The extra text goes in right before END:VEVENT, so it has to be
// whole lines, each closed with CRLF.
std::string timed(const std::string& uid, const std::string& start, const std::string& end,
                  const std::string& summary, const std::string& extra = "") {
  return calendarText("BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTART:" + start + "\r\nDTEND:" + end + "\r\nSUMMARY:" +
                      summary + "\r\n" + extra + "END:VEVENT\r\n");
}

// What a query hands out of an event, in the order it hands them out.
using Seen = std::tuple<std::string, std::string, std::string, std::string, double, double, bool, double>;

// Runs a visiting query and flattens each event into a tuple, so that the early and the full visit
// can be compared with a single equality, order included. The query is passed in as a function
// because the two visits are different calls on the store.
std::vector<Seen> seen(const std::function<void(const CalendarStore::EventVisitor&)>& query) {
  std::vector<Seen> result;
  query([&result](const StoreEvent& event, std::size_t, std::size_t) {
    // An event without a calendar gives an empty identifier and one without an occurrence date
    // gives 0, so neither is dereferenced.
    result.emplace_back(event.eventIdentifier(), event.calendarItemIdentifier(),
                        event.calendar ? event.calendar->calendarIdentifier : std::string(), event.title,
                        event.startDate.timeIntervalSinceReferenceDate(), event.endDate.timeIntervalSinceReferenceDate(),
                        event.isAllDay, event.occurrenceDate() ? event.occurrenceDate()->timeIntervalSinceReferenceDate() : 0);
  });
  return result;
}

class CalendarStoreEarlyReadTest : public CalendarStoreTest {
 public:
  // The fixture's options plus an index file, which is what lets a later store answer early.
  CalendarStore::Options indexed() {
    auto result = options();
    result.indexFile = base_ / "calendar-index";
    return result;
  }

  // Two calendars around the week of 10 June 2024: events in it, before and after it, a long one
  // across it, a weekly series begun a year before, one that ended before and one that begins
  // after, an all-day day, a UID in both folders.
  void writeCalendars() {
    std::filesystem::remove_all(root_);
    // Removed along with the folders, so the index of a new row describes that row's files and not
    // those the last row left behind.
    std::filesystem::remove(base_ / "calendar-index");
    put("home", "in.ics", timed("in", "20240611T090000Z", "20240611T100000Z", "In the week"));
    put("home", "before.ics", timed("before", "20240301T090000Z", "20240301T100000Z", "Before"));
    put("home", "after.ics", timed("after", "20241001T090000Z", "20241001T100000Z", "After"));
    put("home", "across.ics", timed("across", "20240520T090000Z", "20240720T090000Z", "Across"));
    // Starts on Monday 12 June 2023; 52 weeks later is 10 June 2024, the first day of the tested
    // week, so only the rule brings this file into it.
    put("home", "weekly.ics", timed("weekly", "20230612T080000Z", "20230612T083000Z", "Weekly", "RRULE:FREQ=WEEKLY\r\n"));
    put("home", "day.ics",
        calendarText("BEGIN:VEVENT\r\nUID:day\r\nDTSTART;VALUE=DATE:20240614\r\nDTEND;VALUE=DATE:20240615\r\n"
                     "SUMMARY:All day\r\nEND:VEVENT\r\n"));
    put("home", "twice.ics", timed("twice", "20240101T090000Z", "20240101T100000Z", "Twice far"));
    // The same UID as the January event in the other folder. Only this one lies in the week, yet
    // its identifier depends on the far one too, so an early read cannot look at the near files
    // alone.
    put("work", "twice.ics", timed("twice", "20240612T090000Z", "20240612T100000Z", "Twice near"));
    // Begins 23 hours after the week ends, so it must stay out.
    put("work", "near.ics", timed("near", "20240617T230000Z", "20240618T000000Z", "Right after"));
    // Five weekly instances end on 3 July 2023, long before the week.
    put("work", "ended.ics", timed("ended", "20230605T080000Z", "20230605T090000Z", "Ended", "RRULE:FREQ=WEEKLY;COUNT=5\r\n"));
    put("work", "later.ics", timed("later", "20250106T080000Z", "20250106T090000Z", "Later", "RRULE:FREQ=WEEKLY\r\n"));
    put("work", "todo.ics", calendarText("BEGIN:VTODO\r\nUID:todo\r\nSUMMARY:A task\r\nEND:VTODO\r\n"));
  }
};

const Date weekStart = utc(2024, 6, 10);
const Date weekEnd = utc(2024, 6, 17);

TEST_F(CalendarStoreEarlyReadTest, TheEarlyWeekIsTheWeekOfTheFullReadWhateverChangedOnDiskSince) {
  // The change runs after the index is saved and before the next store starts, so it leaves an
  // index that no longer matches the files on disk.
  struct Case {
    const char* name;
    std::function<void(CalendarStoreEarlyReadTest&)> change;
  };
  const std::vector<Case> cases = {
      {"nothing changed", [](auto&) {}},
      {"an event moved into the week",
       [](auto& test) { test.put("home", "after.ics", timed("after", "20240613T150000Z", "20240613T160000Z", "Moved in")); }},
      {"an event moved out of the week",
       [](auto& test) { test.put("home", "in.ics", timed("in", "20240811T090000Z", "20240811T100000Z", "Moved out!")); }},
      {"an event retitled in the week",
       [](auto& test) { test.put("home", "in.ics", timed("in", "20240611T090000Z", "20240611T100000Z", "Renamed event")); }},
      {"a file added and one removed",
       [](auto& test) {
         test.put("work", "new.ics", timed("new", "20240615T090000Z", "20240615T100000Z", "New"));
         std::filesystem::remove(test.root_ / "home" / "day.ics");
       }},
      {"the far file of a UID removed, so the near one takes the bare UID",
       [](auto& test) { std::filesystem::remove(test.root_ / "home" / "twice.ics"); }},
      {"a far file of the UID added to the first calendar",
       [](auto& test) { test.put("home", "near.ics", timed("near", "20220101T090000Z", "20220101T100000Z", "Far twin")); }},
      {"a calendar added",
       [](auto& test) { test.put("added", "a.ics", timed("a", "20240612T120000Z", "20240612T130000Z", "Added")); }},
      {"a series became a single event",
       [](auto& test) { test.put("home", "weekly.ics", timed("weekly", "20240612T080000Z", "20240612T083000Z", "Once now")); }},
      {"a series that had ended runs on into the week",
       [](auto& test) {
         // With 70 instances the series runs into the week: the 54th falls 53 weeks after 5 June
         // 2023, on 10 June 2024. The index still describes the series that ended.
         test.put("work", "ended.ics",
                  timed("ended", "20230605T080000Z", "20230605T090000Z", "Ended, extended", "RRULE:FREQ=WEEKLY;COUNT=70\r\n"));
       }},
      {"a series that began later begins before the week",
       [](auto& test) {
         // Five weeks after 6 May 2024 is 10 June, so a series that used to begin in 2025 now has
         // an instance in the week.
         test.put("work", "later.ics",
                  timed("later", "20240506T080000Z", "20240506T090000Z", "Later, earlier", "RRULE:FREQ=WEEKLY\r\n"));
       }},
      {"a single event became a series",
       [](auto& test) {
         // Fifteen weeks after Friday 1 March is 14 June, inside the week, though the event's own
         // start stays outside it.
         test.put("home", "before.ics",
                  timed("before", "20240301T090000Z", "20240301T100000Z", "Before, weekly", "RRULE:FREQ=WEEKLY\r\n"));
       }},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Every row starts from the same files, whatever the row before it changed or removed.
    writeCalendars();
    restart(indexed());
    ASSERT_FALSE(events(weekStart, weekEnd).empty());  // the full read writes the index
    ASSERT_TRUE(std::filesystem::exists(base_ / "calendar-index"));
    row.change(*this);

    // A second store knows only the saved index and what is on disk now; the first one had already
    // read everything.
    restart(indexed());
    bool early = false;
    // Must run before the full visit below, after which this store refuses early questions.
    const auto before = seen([&](const CalendarStore::EventVisitor& visit) {
      early = store().visitEventsBeforeFirstRead(store().predicateForEvents(weekStart, weekEnd, std::nullopt), visit);
    });
    // A false result would leave the early list empty, and the comparison below would then say
    // nothing about the cause.
    ASSERT_TRUE(early);
    const auto full = seen([&](const CalendarStore::EventVisitor& visit) {
      store().visitEventsMatching(store().predicateForEvents(weekStart, weekEnd, std::nullopt), visit);
    });
    // Two empty lists would be equal as well, so the full read has to have found something.
    EXPECT_FALSE(full.empty());
    EXPECT_EQ(before, full);
    // Once read in full, the store answers the early question no more.
    EXPECT_FALSE(store().visitEventsBeforeFirstRead(store().predicateForEvents(weekStart, weekEnd, std::nullopt),
                                                    [](const StoreEvent&, std::size_t, std::size_t) { FAIL(); }));
  }
}

// Owner addresses that arrive while the early read reads the files (given before its first value)
// name the user in every value it hands out, as they do in the full read's.
TEST_F(CalendarStoreEarlyReadTest, OwnerAddressesGivenBeforeTheValuesNameTheUserInThem) {
  writeCalendars();
  put("home", "invite.ics",
      timed("invite", "20240612T130000Z", "20240612T140000Z", "Invitation",
            "ORGANIZER:mailto:me@example.org\r\nATTENDEE;PARTSTAT=ACCEPTED:mailto:Work@Example.com\r\n"
            "ATTENDEE:mailto:other@example.com\r\n"));
  auto withoutOwner = indexed();
  // Neither store is given the user's addresses at the start, so a match can only come from the
  // call made during the early read.
  withoutOwner.ownerAddresses.clear();
  restart(withoutOwner);
  ASSERT_FALSE(events(weekStart, weekEnd).empty());  // the full read writes the index
  restart(withoutOwner);
  int calls = 0;
  std::vector<std::tuple<std::string, bool, bool, bool>> users;  // identifier, organizer, attendees
  const bool early = store().visitEventsBeforeFirstRead(
      store().predicateForEvents(weekStart, weekEnd, std::nullopt),
      [&](const StoreEvent& event, std::size_t, std::size_t) {
        // The other events of the week are handed out too; only the invitation has the people to
        // check.
        if (event.eventIdentifier() != "invite") return;
        users.emplace_back(event.eventIdentifier(), event.organizer()->isCurrentUser,
                           event.attendees().at(0).isCurrentUser, event.attendees().at(1).isCurrentUser);
      },
      [&] {
        ++calls;
        store().setOwnerAddresses({"mailto:work@example.com", "Me@Example.org"});
      });
  ASSERT_TRUE(early);
  // The callback runs once for the whole visit and not once for each event.
  EXPECT_EQ(calls, 1);
  // The organizer and the first attendee are the user, the second attendee is someone else.
  const std::vector<std::tuple<std::string, bool, bool, bool>> expected = {{"invite", true, true, false}};
  EXPECT_EQ(users, expected);
  // The same store now answers in the normal way and has to keep the addresses it was given
  // midway.
  const auto full = store().eventWithIdentifier("invite");
  EXPECT_TRUE(full->organizer()->isCurrentUser);
  EXPECT_TRUE(full->attendees().at(0).isCurrentUser);
}

TEST_F(CalendarStoreEarlyReadTest, WithoutAUsableIndexNothingIsReadEarly) {
  struct Case {
    const char* name;
    std::function<void(CalendarStoreEarlyReadTest&)> spoil;
  };
  // Each row spoils a good index in another way: it is gone, it is damaged, or it was written for
  // a different zone than the next store uses.
  const std::vector<Case> cases = {
      {"no index kept", [](auto& test) { std::filesystem::remove(test.base_ / "calendar-index"); }},
      {"an index cut short",
       [](auto& test) {
         const auto text = readAll(test.base_ / "calendar-index");
         // Three characters off the end damage only the last line, yet the whole index must be
         // refused and not just that line.
         writeFileAtomically(test.base_ / "calendar-index", text.substr(0, text.size() - 3));
       }},
      {"an index of another zone", [](auto& test) { test.zone_ = "America/New_York"; }},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // The zone belongs to the fixture and a row may change it, so it is set back before each row
    // writes its index.
    zone_ = "Europe/Berlin";
    writeCalendars();
    restart(indexed());
    ASSERT_FALSE(events(weekStart, weekEnd).empty());
    row.spoil(*this);
    restart(indexed());
    EXPECT_FALSE(store().visitEventsBeforeFirstRead(store().predicateForEvents(weekStart, weekEnd, std::nullopt),
                                                    [](const StoreEvent&, std::size_t, std::size_t) { FAIL(); }));
    EXPECT_FALSE(events(weekStart, weekEnd).empty());  // the full read is unchanged
  }
  // A store without an index file reads nothing early either.
  restart(options());
  EXPECT_FALSE(store().visitEventsBeforeFirstRead(store().predicateForEvents(weekStart, weekEnd, std::nullopt),
                                                  [](const StoreEvent&, std::size_t, std::size_t) { FAIL(); }));
}

TEST(CalendarFileIndexTest, ReadsBackWhatItWroteAndRefusesAnyOtherText) {
  CalendarFileIndex index;
  index.zone = "Europe/Berlin";
  // An events entry carries its time span and UID, while the series and other entries below leave
  // them empty. One signature number is beyond the signed 32-bit range and the dates have
  // fractions of a second, so the text must not narrow or round them.
  index.folders["home"]["a.ics"] = {Ical::FileSignature{1, 2, 300, 4'000'000'005, 6}, CalendarFileIndex::Kind::events,
                                    Date(739'000'000.25), Date(739'003'600.5), "a@example.org"};
  index.folders["home"]["series.ics"] = {Ical::FileSignature{1, 3, 10, 11, 12}, CalendarFileIndex::Kind::series, {}, {}, ""};
  index.folders["home"]["todo.ics"] = {Ical::FileSignature{1, 4, 10, 11, 12}, CalendarFileIndex::Kind::other, {}, {}, ""};
  // Creates a folder without files, which has to survive the round trip as well.
  index.folders["empty"];
  const std::string text = index.encode();
  EXPECT_EQ(CalendarFileIndex::decode(text), index);
  ASSERT_NE(index.find("home", "a.ics"), nullptr);
  // Both an unknown file in a known folder and an unknown folder give a null pointer.
  EXPECT_EQ(index.find("home", "b.ics"), nullptr);
  EXPECT_EQ(index.find("work", "a.ics"), nullptr);

  // A UID a line cannot hold makes its file one that is always read.
  CalendarFileIndex odd = index;
  // Tabs separate the fields of a line, so this UID would split into two of them.
  odd.folders["home"]["a.ics"].uid = "a\tb";
  const auto back = CalendarFileIndex::decode(odd.encode());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->find("home", "a.ics")->kind, CalendarFileIndex::Kind::series);

  // A file line has a kind, five signature numbers, two times, a UID and a name, separated by
  // tabs, and belongs to the folder line above it. One wrong line refuses the whole text: an
  // unknown version, a missing last newline, a word or nan for a number, a missing name. The last
  // text lists the same file twice in one folder.
  const std::vector<std::string> refused = {
      "",
      "vorna-calendar-index 2\nzone\tUTC\n",
      text.substr(0, text.size() - 1),                                     // cut short
      "vorna-calendar-index 1\nzone\tUTC\ne\t1\t2\t3\t4\t5\t0\t1\tu\ta.ics\n",  // a file before its folder
      "vorna-calendar-index 1\nzone\tUTC\nfolder\th\ne\t1\t2\t3\t4\t5\t0\t1\t\ta.ics\n",  // events without UID
      "vorna-calendar-index 1\nzone\tUTC\nfolder\th\nx\t1\t2\t3\t4\t5\t0\t1\tu\ta.ics\n",  // no such kind
      "vorna-calendar-index 1\nzone\tUTC\nfolder\th\ne\t1\t2\tthree\t4\t5\t0\t1\tu\ta.ics\n",
      "vorna-calendar-index 1\nzone\tUTC\nfolder\th\ne\t1\t2\t3\t4\t5\tnan\t1\tu\ta.ics\n",
      "vorna-calendar-index 1\nzone\tUTC\nfolder\th\ne\t1\t2\t3\t4\t5\t0\t1\tu\t\n",  // no name
      "vorna-calendar-index 1\nzone\tUTC\nfolder\th\nfolder\th\n",                   // a folder twice
      "vorna-calendar-index 1\nzone\tUTC\nfolder\th\ns\t1\t2\t3\t4\t5\t0\t0\t\ta\ns\t1\t2\t3\t4\t5\t0\t0\t\ta\n",
  };
  for (const std::string& bad : refused) {
    EXPECT_FALSE(CalendarFileIndex::decode(bad)) << bad;
  }

  // Its first two lines alone name the zone that decoding the whole text gives.
  EXPECT_EQ(CalendarFileIndex::zoneOf(text), "Europe/Berlin");
  // An empty zone is still an answer, unlike the texts below, which give none.
  EXPECT_EQ(CalendarFileIndex::zoneOf("vorna-calendar-index 1\nzone\t\n"), "");
  // The third text has its zone but no newline after it, so the name might be cut short and is
  // refused.
  for (const std::string noIndex : {"", "vorna-calendar-index 2\nzone\tUTC\n", "vorna-calendar-index 1\nzone\tUTC",
                                    "vorna-calendar-index 1\nfolder\th\n", "vorna-calendar-index 1"}) {
    EXPECT_FALSE(CalendarFileIndex::zoneOf(noIndex)) << noIndex;
  }
}

}  // namespace
}  // namespace Platform::Testing
