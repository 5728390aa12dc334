/*
 * Follows calendar events into the JSON file of upcoming events: which are chosen, how each is
 * written, and what a reader sees while the file is replaced. The fixture fixes the moment, sets
 * the process to Berlin time and builds events around that day. One test asks only for the
 * selection; the others write the file in a temporary home and read it back. Because days are
 * counted in local time, the expected values hold only while that time zone is set.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/Sources/Data/Calendar/CalendarManager/UpNextWidgetEventSnapshot.hpp"
#include "app/Tests/Data/Calendar/CalendarTestSupport.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace Vorna {
namespace {

using CalendarTesting::utc;
using Strings = std::vector<std::string>;

// In Berlin, so that the local days are not UTC's: 10:00 on a Wednesday.
struct UpNextFile : testing::Test {
  Platform::SharedTesting::TemporaryHome home;
  // The default zone belongs to the whole process, so the destructor has to clear it again or
  // tests that run later would also count their days in Berlin.
  UpNextFile() { Platform::TimeZone::setProcessDefault(*Platform::TimeZone::fromIdentifier("Europe/Berlin")); }
  ~UpNextFile() override { Platform::TimeZone::setProcessDefault(std::nullopt); }

  const Platform::Date now = utc(2026, 3, 11, 9);  // 10:00 in Berlin
  // Berlin is one hour ahead of UTC in early March, so 23:00 UTC on the 10th is local midnight at
  // the start of the 11th.
  const Platform::Date todayStart = utc(2026, 3, 10, 23);

  static ZelCore::Event timed(std::string id, Platform::Date start, Platform::Date end,
                              ZelCore::EventType type = ZelCore::EventType::defaultEvent) {
    auto made = CalendarTesting::event(id, id, start);
    made.endDate = end;
    made.type = type;
    made.color = "3366FF";
    made.calendarID = "cal";
    made.title = made.id;
    return made;
  }
  // The end is exclusive and lies a number of 86,400-second days after dayStart, which is a local
  // midnight again only if no clock change falls between. With flag false the event spans the same
  // whole days but is not marked as all-day.
  static ZelCore::Event allDay(std::string id, Platform::Date dayStart, int days = 1,
                               ZelCore::EventType type = ZelCore::EventType::defaultEvent, bool flag = true) {
    auto made = timed(std::move(id), dayStart, dayStart.addingTimeInterval(days * 86'400.0), type);
    made.isAllDay = flag;
    return made;
  }
  std::vector<std::string> selected(const std::vector<ZelCore::Event>& events) const {
    Strings out;
    for (const auto& snapshot : UpNextWidgetEventSnapshot::upcomingEvents(events, now, 14)) out.push_back(snapshot.id);
    return out;
  }
  // Dereferences the optional unchecked, so call it only when a snapshot file has been written and
  // not removed.
  std::string file() const { return *Platform::readFileIfExists(UpNextWidgetEventSnapshot::fileURL()); }
};

TEST_F(UpNextFile, KeepsWhatIsStillToComeWithinTheWindow) {
  const auto hour = 3600.0;
  // The window counts from the start of the local day and not from now: 14 days after midnight on
  // 11 March is midnight on 25 March, before the clocks change.
  const auto windowEnd = todayStart.addingTimeInterval(14 * 86'400.0);
  struct Case {
    const char* name;
    ZelCore::Event event;
    bool kept;
  };
  // Both limits are exclusive. An event ending exactly at now is over, while one ending a second
  // later is still kept; a start at the window's end is out, a start one second earlier is in,
  // even though that event runs past the end.
  const Case cases[] = {
      {"ended just now", timed("a", now.addingTimeInterval(-hour), now), false},
      {"in progress", timed("b", now.addingTimeInterval(-hour), now.addingTimeInterval(1)), true},
      {"starting at the window's end", timed("c", windowEnd, windowEnd.addingTimeInterval(hour)), false},
      {"starting just before it", timed("d", windowEnd.addingTimeInterval(-1), windowEnd.addingTimeInterval(hour)), true},
      {"all day yesterday", allDay("e", todayStart.addingTimeInterval(-86'400)), false},
      {"all day today, all day long", allDay("f", todayStart), true},
      {"a birthday without the all-day flag", allDay("g", todayStart, 1, ZelCore::EventType::birthday, false), true},
  };
  // Each event is offered alone, so a wrong answer can be blamed on its own row.
  for (const auto& c : cases) EXPECT_EQ(selected({c.event}), c.kept ? Strings{c.event.id} : Strings{}) << c.name;
}

TEST_F(UpNextFile, WritesSortedCompactRecordsWithSortedKeys) {
  auto lunch = timed("lunch", utc(2026, 3, 11, 11), utc(2026, 3, 11, 12), ZelCore::EventType::focusTime);
  lunch.location = "Canteen";
  auto same = timed("same-b", utc(2026, 3, 11, 11), utc(2026, 3, 11, 12), ZelCore::EventType::fromGmail);
  auto sameFirst = timed("same-a", utc(2026, 3, 11, 11), utc(2026, 3, 11, 12));
  const auto birthday = allDay("birthday", todayStart, 1, ZelCore::EventType::birthday, false);
  // The input order is scrambled. The birthday comes first by its start; the other three start
  // together at 11:00 UTC, so their order comes from the text, where title and id are the same.
  UpNextWidgetEventSnapshot::writeSnapshots({same, lunch, birthday, sameFirst}, now, 14);
  // The birthday was built without the all-day flag but is written with isAllDay true. Keys
  // without a value are left out: only lunch has a location, and the default and Gmail events have
  // no symbolName.
  EXPECT_EQ(file(),
            R"([{"calendarID":"cal","colorHex":"3366FF","endDate":"2026-03-11T23:00:00Z","id":"birthday","isAllDay":true,)"
            R"("startDate":"2026-03-10T23:00:00Z","symbolName":"gift.fill","title":"birthday"},)"
            R"({"calendarID":"cal","colorHex":"3366FF","endDate":"2026-03-11T12:00:00Z","id":"lunch","isAllDay":false,)"
            R"("location":"Canteen","startDate":"2026-03-11T11:00:00Z","symbolName":"target","title":"lunch"},)"
            R"({"calendarID":"cal","colorHex":"3366FF","endDate":"2026-03-11T12:00:00Z","id":"same-a","isAllDay":false,)"
            R"("startDate":"2026-03-11T11:00:00Z","title":"same-a"},)"
            R"({"calendarID":"cal","colorHex":"3366FF","endDate":"2026-03-11T12:00:00Z","id":"same-b","isAllDay":false,)"
            R"("startDate":"2026-03-11T11:00:00Z","title":"same-b"}])");
  // A reader's form of it reads back the same records.
  const auto records = Platform::parseJson(file());
  ASSERT_EQ(records.size(), 4u);
  // Record 1 is lunch, since the birthday sorts before it. Decoding must give the same snapshot as
  // building it straight from the event.
  EXPECT_EQ(UpNextWidgetEventSnapshot::decode(records[1]), UpNextWidgetEventSnapshot::upcomingEvents({lunch}, now, 14)[0]);

  struct stat info {};
  ASSERT_EQ(::stat(UpNextWidgetEventSnapshot::fileURL().c_str(), &info), 0);
  // The mask strips the file type bits from st_mode, leaving the permissions: 0600 is read and
  // write for the owner and nothing for others.
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "the file is the user's alone";

  // No events still means a file, holding an empty array; only removeSnapshots takes it away. The
  // reader in the next test relies on this.
  UpNextWidgetEventSnapshot::writeSnapshots({}, now, 14);
  EXPECT_EQ(file(), "[]") << "nothing of the previous write survives";
  UpNextWidgetEventSnapshot::removeSnapshots();
  EXPECT_FALSE(std::filesystem::exists(UpNextWidgetEventSnapshot::fileURL()));
  UpNextWidgetEventSnapshot::removeSnapshots();  // a missing file is no failure
}

TEST_F(UpNextFile, AReaderSeesTheOldFileOrTheNewNeverAPart) {
  std::vector<ZelCore::Event> many;
  for (int i = 0; i < 400; ++i) {
    // Starts are one minute apart, so the last lies 399 minutes after now, well inside the window,
    // and all 400 events are kept.
    many.push_back(timed("e" + std::to_string(i), now.addingTimeInterval(i * 60.0), now.addingTimeInterval(i * 60.0 + 1800)));
  }
  // Written before the thread starts, so that the very first read already finds a file.
  UpNextWidgetEventSnapshot::writeSnapshots({}, now, 14);
  std::atomic<bool> writing = true;
  std::thread writer([&] {
    // Even rounds write no records and odd rounds all 400, so each round changes the size of the
    // file and a mixture of two writes would give some other count.
    for (int round = 0; round < 20; ++round) UpNextWidgetEventSnapshot::writeSnapshots(round % 2 ? many : std::vector<ZelCore::Event>{}, now, 14);
    writing = false;
  });
  int reads = 0;
  // The second condition guarantees one read even if the writer is finished before the loop
  // begins.
  while (writing || reads == 0) {
    const auto text = Platform::readFileIfExists(UpNextWidgetEventSnapshot::fileURL());
    ASSERT_TRUE(text.has_value()) << "the file is never missing while it is replaced";
    const auto records = Platform::parseJson(*text);
    EXPECT_TRUE(records.size() == 0 || records.size() == 400) << records.size();
    ++reads;
  }
  writer.join();
}

}  // namespace
}  // namespace Vorna
