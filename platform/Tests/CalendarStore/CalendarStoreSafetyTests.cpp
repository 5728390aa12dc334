/*
 * Checks that the store never damages files it does not fully understand, cannot replace or finds
 * changed behind its back. Most tests write exact bytes, read them through the store, attempt an
 * edit and then compare the file with what was there before, along with the error code or problem
 * reported. A shared table of malformed files serves both the test of refused edits and the test
 * that a start and a rescan agree. The remaining tests cover failed writes, conflicts, the history
 * of replaced versions, the clearing of leftovers and the choice of file names.
 */
#include <gtest/gtest.h>

#include <openssl/sha.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include <fmt/chrono.h>

#include "platform/CalendarStore/IcalSupport.hpp"
#include "platform/Tests/CalendarStore/CalendarStoreFixture.hpp"

namespace Platform::Testing {
namespace {

// Returns the 32 raw hash bytes, not hex text. They may include zero bytes, hence the explicit
// length; the result is meant for comparison, not for printing.
std::string digest(const std::filesystem::path& path) {
  const std::string bytes = readAll(path);
  unsigned char hash[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), hash);
  return std::string(reinterpret_cast<const char*>(hash), sizeof hash);
}

// Runs the operation and returns the code of the store error it throws; an exception of another
// type passes through and fails the test. When nothing is thrown, ADD_FAILURE has already marked
// the test as failed, so the io returned at the end cannot let a caller that expects io pass.
CalendarStoreError::Code failureOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const CalendarStoreError& error) {
    return error.code;
  }
  ADD_FAILURE() << "no error";
  return CalendarStoreError::Code::io;
}

// Well-formed text is kept as it is; each byte that starts no well-formed sequence becomes U+FFFD.
TEST(CalendarText, RepairUtf8KeepsWellFormedTextAndReplacesEachBadByte) {
  // U+FFFD in UTF-8, three bytes long, so a repaired text can be longer than the original.
  const std::string replacement = "\xEF\xBF\xBD";
  struct Case {
    std::string name;
    std::string text;
    std::string repaired;
    bool valid;
  };
  // The replacement goes byte by byte, not sequence by sequence: a surrogate gives three marks and
  // a euro sign cut after two bytes gives two. In the overlong row the literal is split before "b"
  // because a hex escape takes in every hex digit that follows, and b is one.
  const std::vector<Case> cases{
      {"empty", "", "", true},
      {"plain", "SUMMARY:Tea\r\n", "SUMMARY:Tea\r\n", true},
      {"two, three and four bytes", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8D\xB5", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8D\xB5", true},
      {"a Latin-1 byte", "Caf\xE9!", "Caf" + replacement + "!", false},
      {"an overlong form", "a\xC0\xAF" "b", "a" + replacement + replacement + "b", false},
      {"a surrogate", "\xED\xA0\x80", replacement + replacement + replacement, false},
      {"cut off at the end", "x\xE2\x82", "x" + replacement + replacement, false},
      {"past the last code point", "\xF4\x90\x80\x80", replacement + replacement + replacement + replacement, false},
      {"good after bad", "\xFF\xC3\xA9", replacement + "\xC3\xA9", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The repair works in place, so it gets a copy; its return value tells whether the text was
    // well-formed to begin with.
    std::string text = c.text;
    EXPECT_EQ(Ical::repairUtf8(text), c.valid);
    EXPECT_EQ(text, c.repaired);
  }
}

// The format folds long lines by octets, so a fold may fall inside a multi-byte character: the
// title reads whole, and the file stays writable. A byte that is not UTF-8 still reads as U+FFFD.
TEST_F(CalendarStoreTest, AFoldInsideAMultiByteCharacterReadsAsThatCharacter) {
  struct Case {
    const char* name;
    std::string summary;  // as it stands in the file, folds and all
    std::string title;
    bool writable;
  };
  // A fold is a line break plus one space or tab, and both go when lines are joined. In the third
  // row two spaces follow the break, and the second belongs to the title. Joining has to come
  // before the UTF-8 check: otherwise C3 and A9, parted by a fold, would each count as a bad byte.
  // The E9 in the last row is bad even after joining.
  const std::vector<Case> cases{
      {"é split by CRLF and a space", "Caf\xC3\r\n \xA9 au lait", "Caf\xC3\xA9 au lait", true},
      {"€ split twice, by LF and a tab", "\xE2\n\t\x82\n\t\xAC 5", "\xE2\x82\xAC 5", true},
      {"a fold between whole characters", "Tea \xF0\x9F\x8D\xB5\r\n  time", "Tea \xF0\x9F\x8D\xB5 time", true},
      {"a Latin-1 byte by a fold", "Caf\r\n \xE9", "Caf\xEF\xBF\xBD", false},
  };
  for (std::size_t index = 0; index < cases.size(); ++index) {
    const Case& c = cases[index];
    SCOPED_TRACE(c.name);
    const std::string uid = "fold-" + std::to_string(index);
    put("cal", uid + ".ics",
        calendarText("BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTART:20240610T100000Z\r\nDTEND:20240610T110000Z\r\n"
                     "SUMMARY:" + c.summary + "\r\nEND:VEVENT\r\n"));
    // The same store lives through all rounds with watching off, so it is reset between writing
    // the new file and looking it up.
    store().reset();
    const auto read = store().eventWithIdentifier(uid);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->title, c.title);
    EXPECT_EQ(read->calendarItemIdentifier(), "cal/" + uid + ".ics");
    const auto problems = store().problems();
    // Files of earlier rounds are still in the folder, so the search is narrowed to this item and
    // this exact message. Whether a file is writable is judged here by the absence of that report.
    const bool reported = std::any_of(problems.begin(), problems.end(), [&](const StoreProblem& p) {
      return p.calendarItemIdentifier == "cal/" + uid + ".ics" && p.detail == "The file is not valid UTF-8 text.";
    });
    EXPECT_EQ(reported, !c.writable);
  }
}

// Tests cut into this text by searching for "SUMMARY:Fine" and "END:VEVENT", and compare files
// with it byte for byte, so a change here has to keep those strings.
const std::string goodEvent = calendarText(
    "BEGIN:VEVENT\r\nUID:good\r\nDTSTART:20240610T100000Z\r\nDTEND:20240610T110000Z\r\nSUMMARY:Fine\r\nEND:VEVENT\r\n");

// One file the store must leave alone, with what is expected of it: the problem it is reported
// under and whether its events still appear.
struct Malformed {
  const char* name;
  std::string text;
  // Empty means that no problem is expected. The file without a UID is such a case: it is not
  // reported, yet edits to its event are refused.
  std::optional<StoreProblem::Kind> problem;
  bool shown;  // its events are listed
};

std::vector<Malformed> malformedFiles() {
  // Shared by the rows that need a valid time. It lies in June 2024, the month the edit test
  // lists; a date outside it would make a shown row look missing.
  const std::string event = "DTSTART:20240610T120000Z\r\nDTEND:20240610T130000Z\r\n";
  return {
      {"not iCalendar", "this is not a calendar\n", StoreProblem::Kind::unreadable, false},
      {"no valid DTSTART", calendarText("BEGIN:VEVENT\r\nUID:bad-start\r\nDTSTART:tomorrow\r\nEND:VEVENT\r\n"),
       StoreProblem::Kind::unreadable, false},
      {"a broken property elsewhere",
       calendarText("BEGIN:VEVENT\r\nUID:errors\r\n" + event + "CREATED:yesterday\r\nEND:VEVENT\r\n"),
       StoreProblem::Kind::hasErrors, true},
      {"not UTF-8", calendarText("BEGIN:VEVENT\r\nUID:latin1\r\n" + event + "SUMMARY:Caf\xe9\r\nEND:VEVENT\r\n"),
       StoreProblem::Kind::hasErrors, true},
      {"unknown zone without VTIMEZONE",
       calendarText("BEGIN:VEVENT\r\nUID:zone\r\nDTSTART;TZID=Mars/Olympus:20240610T120000\r\nEND:VEVENT\r\n"),
       StoreProblem::Kind::hasErrors, true},
      {"a component libical drops",
       calendarText("BEGIN:VEVENT\r\nUID:xcomp\r\n" + event + "END:VEVENT\r\nBEGIN:X-THING\r\nX-A:b\r\nEND:X-THING\r\n"),
       StoreProblem::Kind::hasErrors, true},
      {"several UIDs",
       calendarText("BEGIN:VEVENT\r\nUID:many-1\r\n" + event + "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:many-2\r\n" + event +
                    "END:VEVENT\r\n"),
       StoreProblem::Kind::multipleItems, true},
      {"a this-and-future override",
       calendarText("BEGIN:VEVENT\r\nUID:range\r\n" + event +
                    "RRULE:FREQ=DAILY;COUNT=3\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:range\r\n"
                    "RECURRENCE-ID;RANGE=THISANDFUTURE:20240611T120000Z\r\n" + event + "END:VEVENT\r\n"),
       StoreProblem::Kind::rangeOverride, true},
      // libical splits a list value at every comma it writes, escaped or not: written back, the
      // category "Line two, with comma" would become two.
      {"a category holding a comma",
       calendarText("BEGIN:VEVENT\r\nUID:comma\r\n" + event + "CATEGORIES:work,Line two\\, with comma\r\nEND:VEVENT\r\n"),
       StoreProblem::Kind::hasErrors, true},
      {"a resource holding a comma",
       calendarText("BEGIN:VEVENT\r\nUID:resource\r\n" + event + "RESOURCES:Room 1\\, east\r\nEND:VEVENT\r\n"),
       StoreProblem::Kind::hasErrors, true},
      {"a control character in a parameter",
       calendarText("BEGIN:VEVENT\r\nUID:control\r\n" + event + "ORGANIZER;CN=B\x19:mailto:b@example.org\r\nEND:VEVENT\r\n"),
       StoreProblem::Kind::hasErrors, true},
      {"no UID", calendarText("BEGIN:VEVENT\r\n" + event + "SUMMARY:Anonymous\r\nEND:VEVENT\r\n"), std::nullopt, true},
  };
}

TEST_F(CalendarStoreTest, FilesThatCannotBeReadCleanlyAreNeverChanged) {
  const auto cases = malformedFiles();
  std::vector<std::filesystem::path> paths;
  std::vector<std::string> digests;
  for (std::size_t index = 0; index < cases.size(); ++index) {
    paths.push_back(put("cal", "bad" + std::to_string(index) + ".ics", cases[index].text));
    // Taken before the store exists, so even a change made while it starts would be noticed.
    digests.push_back(digest(paths.back()));
  }
  put("cal", "good.ics", goodEvent);
  // Events and problems are captured before the edit below. The loop later tries to save these
  // same copies, after the store has been rescanned and reset.
  const auto shown = events(utc(2024, 6, 1), utc(2024, 7, 1));
  const auto problems = store().problems();

  // An edit of another item of the folder, a rescan and a reset.
  StoreEvent good = *store().eventWithIdentifier("good");
  good.title = "Still fine";
  store().saveEvent(good, CalendarSpan::thisEvent);
  store().checkForChanges();
  store().reset();

  for (std::size_t index = 0; index < cases.size(); ++index) {
    const Malformed& c = cases[index];
    SCOPED_TRACE(c.name);
    const std::string item = "cal/bad" + std::to_string(index) + ".ics";
    // This first comparison covers the work on the neighbouring file, the rescan and the reset.
    // The one at the end of the round covers the refused saves and removals.
    EXPECT_EQ(digest(paths[index]), digests[index]);
    const bool listed = std::any_of(shown.begin(), shown.end(),
                                    [&](const StoreEvent& e) { return e.calendarItemIdentifier() == item; });
    EXPECT_EQ(listed, c.shown);
    const bool reported = std::any_of(problems.begin(), problems.end(), [&](const StoreProblem& p) {
      return p.calendarItemIdentifier == item && c.problem && p.kind == *c.problem;
    });
    EXPECT_EQ(reported, c.problem.has_value());
    // Rows that are not shown have no event to edit, so for them only the digest and the report
    // are checked.
    if (c.shown) {
      for (const StoreEvent& event : shown) {
        if (event.calendarItemIdentifier() != item) {
          continue;
        }
        StoreEvent copy = event;
        copy.title = "Overwritten";
        // The file itself has not changed since it was read, so the refusal must be
        // itemNotWritable and not a conflict. Both changing and removing are tried, for every
        // listed occurrence of the item.
        EXPECT_EQ(failureOf([&] { store().saveEvent(copy, CalendarSpan::thisEvent); }),
                  CalendarStoreError::Code::itemNotWritable);
        EXPECT_EQ(failureOf([&] { store().removeEvent(event, CalendarSpan::thisEvent); }),
                  CalendarStoreError::Code::itemNotWritable);
      }
    }
    EXPECT_EQ(digest(paths[index]), digests[index]);
  }
}

// A store that starts reads every file of a folder through the descriptor it measures it by; a
// rescan measures each file by its name before reading a changed one. Over the same files, of
// every kind a folder may hold, both must find the same items, events and problems.
TEST_F(CalendarStoreTest, AStartAndARescanFindTheSameInEveryKindOfFile) {
  // Fills a folder with the same entries each time, so that the two stores differ only in when
  // they meet them.
  const auto fill = [&](const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const auto write = [&](const std::string& name, const std::string& text) {
      std::ofstream(folder / name, std::ios::binary) << text;
    };
    write("good.ics", goodEvent);
    // Six Mondays from 25 March to 29 April, with the clock change of 31 March after the first:
    // 09:00 in Berlin is 08:00 UTC on 25 March and 07:00 UTC from 1 April. Both ways of reading
    // must agree on these instants.
    write("series.ics", calendarText("BEGIN:VEVENT\r\nUID:series\r\nDTSTART;TZID=Europe/Berlin:20240325T090000\r\n"
                                     "DTEND;TZID=Europe/Berlin:20240325T093000\r\nRRULE:FREQ=WEEKLY;COUNT=6\r\n"
                                     "SUMMARY:Weekly\r\nEND:VEVENT\r\n"));
    const auto malformed = malformedFiles();
    for (std::size_t index = 0; index < malformed.size(); ++index) {
      write("bad" + std::to_string(index) + ".ics", malformed[index].text);
    }
    // The same UID as good.ics, so both stores must also agree on which of the two files keeps it.
    write("duplicate.ics", goodEvent);
    write("notes.txt", "not a calendar file");
    // A directory whose name ends like a calendar file: the name alone does not make it one.
    std::filesystem::create_directories(folder / "folder.ics");
    // Lies outside both calendar folders and is written by each fill with identical bytes, so both
    // links lead to the same content.
    std::ofstream(base_ / "outside.ics", std::ios::binary)
        << calendarText("BEGIN:VEVENT\r\nUID:linked\r\nDTSTART:20240612T100000Z\r\nDTEND:20240612T110000Z\r\n"
                        "SUMMARY:Through a link\r\nEND:VEVENT\r\n");
    std::filesystem::create_symlink(base_ / "outside.ics", folder / "link.ics");
    // The target does not exist, so the name is listed in the folder while measuring or opening it
    // fails.
    std::filesystem::create_symlink(base_ / "missing.ics", folder / "dangling.ics");
    ASSERT_EQ(::mkfifo((folder / "pipe.ics").c_str(), 0600), 0);  // opened, it would wait for a writer
  };
  fill(root_ / "cal");
  // The first call of store() comes after the fill, so these results stem from a start over a full
  // folder.
  const auto started = events(utc(2024, 1, 1), utc(2025, 1, 1));
  const auto startProblems = store().problems();

  // The local variable hides the member function of the same name, hence this->.
  auto options = this->options();
  // A separate root, but again with a folder called "cal", so that item identifiers such as
  // cal/good.ics are the same in both stores.
  options.root = base_ / "later";
  std::filesystem::create_directories(options.root / "cal");
  CalendarStore rescanned(options, strand_);
  // Querying the empty calendar makes the store finish its first read before the files arrive.
  // Without this step they might be picked up by that read, and the rescan would go untested.
  ASSERT_TRUE(rescanned.eventsMatching(rescanned.predicateForEvents(utc(2024, 1, 1), utc(2025, 1, 1), std::nullopt))
                  .empty());
  fill(options.root / "cal");
  EXPECT_TRUE(rescanned.checkForChanges());
  const auto found =
      rescanned.eventsMatching(rescanned.predicateForEvents(utc(2024, 1, 1), utc(2025, 1, 1), std::nullopt));

  EXPECT_EQ(rescanned.problems(), startProblems);
  ASSERT_EQ(found.size(), started.size());
  // Two empty lists would agree as well; the weekly series alone contributes six events.
  EXPECT_GT(started.size(), 8u);
  for (std::size_t index = 0; index < found.size(); ++index) {
    SCOPED_TRACE(started[index].calendarItemIdentifier());
    EXPECT_EQ(found[index].calendarItemIdentifier(), started[index].calendarItemIdentifier());
    EXPECT_EQ(found[index].eventIdentifier(), started[index].eventIdentifier());
    EXPECT_EQ(found[index].title, started[index].title);
    EXPECT_EQ(found[index].startDate, started[index].startDate);
    EXPECT_EQ(found[index].endDate, started[index].endDate);
    EXPECT_EQ(found[index].occurrenceDate(), started[index].occurrenceDate());
  }
}

TEST_F(CalendarStoreTest, LargeFilesAreNotRead) {
  std::string big = goodEvent;
  // The padding is a property line inside the event, so the file stays well-formed iCalendar and
  // its size, over 11 MiB, is the only reason to skip it.
  big.insert(big.find("END:VEVENT"), "X-PAD:" + std::string(11 * 1024 * 1024, 'a') + "\r\n");
  const auto path = put("cal", "big.ics", big);
  EXPECT_TRUE(events(utc(2024, 6, 1), utc(2024, 7, 1)).empty());
  const auto problems = store().problems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].kind, StoreProblem::Kind::tooLarge);
  EXPECT_EQ(std::filesystem::file_size(path), big.size());
}

TEST_F(CalendarStoreTest, AFailedWriteLeavesTheOriginalAndNoTemporaryFile) {
  const auto path = put("cal", "good.ics", goodEvent);
  auto failing = options();
  // Makes a save fail part way through, as a full disk would, without needing one.
  failing.beforeReplace = [] { throw CalendarStoreError(CalendarStoreError::Code::io, "disk full"); };
  restart(failing);
  StoreEvent event = *store().eventWithIdentifier("good");
  event.title = "Lost?";
  EXPECT_EQ(failureOf([&] { store().saveEvent(event, CalendarSpan::thisEvent); }), CalendarStoreError::Code::io);
  EXPECT_EQ(readAll(path), goodEvent);
  // Counts every entry, hidden ones included, so a temporary file left behind would make it two.
  std::size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root_ / "cal")) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1u);
  // A new event that fails leaves no file either.
  StoreEvent fresh = store().newEvent();
  // The date lies inside the window queried below, so an event that stayed in memory after the
  // failed save would raise the count to two.
  fresh.startDate = fresh.endDate = utc(2024, 1, 1);
  EXPECT_EQ(failureOf([&] { store().saveEvent(fresh, CalendarSpan::thisEvent); }), CalendarStoreError::Code::io);
  EXPECT_EQ(store().eventsMatching(store().predicateForEvents(utc(2023, 1, 1), utc(2025, 1, 1), std::nullopt)).size(), 1u);
}

TEST_F(CalendarStoreTest, AFileChangedByAnotherProgramGivesAConflictAndTheNewContent) {
  const auto path = put("cal", "good.ics", goodEvent);
  StoreEvent event = *store().eventWithIdentifier("good");
  std::string changed = goodEvent;
  // Twelve is the length of "SUMMARY:Fine". The new line is two bytes longer, so the file differs
  // in size as well as in content.
  changed.replace(changed.find("SUMMARY:Fine"), 12, "SUMMARY:Theirs");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << changed;
  event.title = "Mine";
  EXPECT_EQ(failureOf([&] { store().saveEvent(event, CalendarSpan::thisEvent); }), CalendarStoreError::Code::conflict);
  EXPECT_EQ(readAll(path), changed);
  // No rescan is asked for here: the refused save itself must leave the store with the other
  // program's version.
  EXPECT_EQ(store().eventWithIdentifier("good")->title, "Theirs");
  // The event in hand still dates from before the change, so it conflicts even though the store
  // now knows the new content. A removal that went through would delete the other program's edit.
  EXPECT_EQ(failureOf([&] { store().removeEvent(event, CalendarSpan::thisEvent); }), CalendarStoreError::Code::conflict);
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(CalendarStoreTest, HistoryKeepsEveryReplacedVersion) {
  put("cal", "good.ics", goodEvent);
  StoreEvent event = *store().eventWithIdentifier("good");
  event.title = "Second";
  store().saveEvent(event, CalendarSpan::thisEvent);
  const std::string second = readAll(root_ / "cal" / "good.ics");
  // The same object is saved again without being read anew, so the first save has to bring it up
  // to date; otherwise this one would count as a conflict.
  event.title = "Third";
  store().saveEvent(event, CalendarSpan::thisEvent);
  // Directory iteration has no fixed order, so the contents are gathered in a set. "Third" is
  // missing from it because it is the current version and has not been replaced.
  std::set<std::string> kept;
  for (const auto& file : historyFiles()) {
    kept.insert(readAll(file));
  }
  EXPECT_EQ(kept, (std::set<std::string>{goodEvent, second}));
}

TEST_F(CalendarStoreTest, StartRemovesOnlyItsOwnStaleTemporariesAndOldHistory) {
  put("cal", "good.ics", goodEvent);
  const auto stale = put("cal", ".vorna-0123.tmp", "partial");
  // Has the same name pattern as the stale file but was written just now, so it could belong to a
  // save still in progress and must stay.
  const auto recent = put("cal", ".vorna-4567.tmp", "being written");
  const auto foreign = put("cal", ".other-tool.tmp", "theirs");
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
  // Two hours old, with the store's own prefix: both conditions are needed for removal. The
  // foreign file gets the same age and must survive by its name.
  std::filesystem::last_write_time(stale, old);
  std::filesystem::last_write_time(foreign, old);
  std::filesystem::create_directories(history_ / "2001-01-01" / "cal");
  // Not named as a date, so it cannot be judged by age and has to stay, unlike the folder of 2001.
  std::filesystem::create_directories(history_ / "notes");
  const auto today = history_ / fmt::format("{:%Y-%m-%d}", fmt::gmtime(std::time(nullptr)));
  std::filesystem::create_directories(today);
  // The first call of store() builds it, so the clearing happens only now, after every file and
  // folder has been prepared.
  store().calendarsForEvents();
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(recent));
  EXPECT_TRUE(std::filesystem::exists(foreign));
  EXPECT_FALSE(std::filesystem::exists(history_ / "2001-01-01"));
  EXPECT_TRUE(std::filesystem::exists(history_ / "notes"));
  EXPECT_TRUE(std::filesystem::exists(today));
}

TEST_F(CalendarStoreTest, UidsFromFilesNeverChooseAPath) {
  calendarFolder("cal");
  calendarFolder("other");
  // A UID with path separators, moved to another calendar: the new file gets a safe name.
  put("cal", "evil.ics", calendarText("BEGIN:VEVENT\r\nUID:../../escape\r\nDTSTART:20240610T100000Z\r\nEND:VEVENT\r\n"));
  // The whole text is the UID, although an identifier may also have a calendar folder in front of
  // a slash; the lookup has to cope with both.
  StoreEvent event = *store().eventWithIdentifier("../../escape");
  event.calendar = store().calendarWithIdentifier("other");
  store().saveEvent(event, CalendarSpan::thisEvent);
  EXPECT_EQ(event.calendarItemIdentifier(), "other/evil.ics");
  // The file name is kept on a move; only a taken name is replaced, and never by the UID's text.
  put("cal", "taken.ics", calendarText("BEGIN:VEVENT\r\nUID:a/b\r\nDTSTART:20240611T100000Z\r\nEND:VEVENT\r\n"));
  // Occupies the name the move would otherwise keep, which forces the store to choose another.
  put("other", "taken.ics", goodEvent);
  store().reset();
  StoreEvent second = *store().eventWithIdentifier("a/b");
  second.calendar = store().calendarWithIdentifier("other");
  store().saveEvent(second, CalendarSpan::thisEvent);
  EXPECT_TRUE(second.calendarItemIdentifier().starts_with("other/"));
  // "other/" takes up positions 0 to 5, so the search starts at 6 and a further slash would mean
  // that the UID a/b had found its way into the path.
  EXPECT_EQ(second.calendarItemIdentifier().find('/', 6), std::string::npos);
  EXPECT_NE(second.calendarItemIdentifier(), "other/taken.ics");
  // Had the UID been used as a file name, "../../escape" taken from a calendar folder would climb
  // past the root and end up here.
  EXPECT_FALSE(std::filesystem::exists(base_ / "escape.ics"));
}

}  // namespace
}  // namespace Platform::Testing
