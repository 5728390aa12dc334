/*
 * Tests the event cache from its pure parts up to its files. Joining, pruning and encoding are
 * checked as static functions on built lists; the fixture then runs a cache over a temporary data
 * folder and compares what it holds in memory, what is on disk and how often the widget steps ran.
 * A cache reads its file once and then answers from memory, so tests that need the disk's view
 * decode the file or make a fresh cache. Delayed saves run on the test clock and happen only when
 * a test advances it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/UpNextWidgetEventSnapshot.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/SharedFileLocations.hpp"
#include "app/Tests/Data/Calendar/CalendarTestSupport.hpp"
#include "core/Sources/Models/EventIdentity.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Log/LogRecorder.hpp"

namespace Vorna {
namespace {

using namespace std::chrono_literals;
using CalendarTesting::event;
using CalendarTesting::ids;
using CalendarTesting::utc;

// This instant is 2023-11-14T22:13:20Z. The literal dates in the JSON checks are derived from it,
// so another pinned date would break them.
const Platform::Date t0 = Platform::FeatureTest::pinnedDate;

// Start and length are in hours, with the start relative to t0; a negative start lies in the past.
ZelCore::Event at(std::string id, std::string eventID, double startHours, double hours = 1) {
  return event(std::move(id), std::move(eventID), t0.addingTimeInterval(startHours * 3600), hours);
}

// Keeps only the cache's own error lines, so lines of other levels or categories do not disturb
// the exact matches made on the result.
std::vector<std::string> errors(const Platform::LogRecorder& log) {
  std::vector<std::string> lines;
  for (const auto& entry : log.entries("EventCacheManager")) {
    if (entry.level == Platform::LogLevel::error) lines.push_back(entry.message);
  }
  return lines;
}

TEST(EventCacheManager, TheJoinKeepsOneEventPerOccurrenceInTimeOrder) {
  struct Row {
    const char* name;
    std::vector<ZelCore::Event> given, cached;
    std::vector<std::string> expected;
  };
  // In the first row d, a and b all start at hour 1. b ends an hour later than the others, and d
  // comes before a because provider id "w" sorts before "x". The third row is out of time order on
  // purpose: with nothing given, the cached list comes back without being sorted. In the last row
  // "cachedSame" is the same occurrence as "held", and the given event wins.
  const std::vector<Row> rows{
      {"by start, then end, then provider id", {at("c", "z", 2), at("b", "y", 1, 2), at("a", "x", 1, 1),
                                                 at("d", "w", 1, 1)},
       {}, {"d", "a", "b", "c"}},
      {"a repeated occurrence: the first stays", {at("first", "x", 1), at("again", "x", 1)}, {}, {"first"}},
      {"nothing given: the cache as it is", {}, {at("late", "y", 5), at("early", "x", 1)}, {"late", "early"}},
      {"the cache adds its other occurrences", {at("held", "x", 3)},
       {at("cachedSame", "x", 3), at("cachedOther", "y", 1)}, {"cachedOther", "held"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ids(EventCacheManager::join(row.given, row.cached)), row.expected);
  }
}

// The pruning works on lists built around 14 November 2023: its keep window is
// [1 January 2022, 1 January 2028).
struct PruneGroups {
  // Counts of events starting before the keep window, inside it, and at or after its end.
  std::size_t before = 0, inside = 0, after = 0;
};

// Builds a list already in time order, with index 0 of each group nearest to what pruning prefers:
// b0 starts an hour before the window, i0 starts at t0, and a0 starts at the very instant the
// window ends, which is already outside. The inside events are a minute apart, so even 30,000 of
// them span about 21 days.
std::vector<ZelCore::Event> spread(const PruneGroups& groups) {
  std::vector<ZelCore::Event> events;
  // The test compares before it decrements, so the unsigned index counts down to 0 and an empty
  // group makes no pass.
  for (std::size_t j = groups.before; j-- > 0;) {  // the earliest first
    events.push_back(event("b" + std::to_string(j), "b" + std::to_string(j),
                           utc(2022, 1, 1).addingTimeInterval(-3600.0 * static_cast<double>(j + 1))));
  }
  for (std::size_t i = 0; i < groups.inside; ++i) {
    events.push_back(event("i" + std::to_string(i), "i" + std::to_string(i), t0.addingTimeInterval(60.0 * static_cast<double>(i))));
  }
  for (std::size_t j = 0; j < groups.after; ++j) {
    events.push_back(event("a" + std::to_string(j), "a" + std::to_string(j),
                           utc(2028, 1, 1).addingTimeInterval(3600.0 * static_cast<double>(j))));
  }
  return events;
}

TEST(EventCacheManager, TheJoinsOrderIsAStableSortOfTheGivenEvents) {
  // Many ties: equal starts, ends and provider ids, told apart only by the provider.
  const ZelCore::CalendarSource sources[] = {ZelCore::CalendarSource::appleCalendar(),
                                             ZelCore::CalendarSource::googleCalendar("a@example.com"),
                                             ZelCore::CalendarSource::googleCalendar("b@example.com")};
  // A fixed seed makes the list the same on each run, and unsigned arithmetic wraps by definition.
  unsigned seed = 7;
  std::vector<ZelCore::Event> given;
  for (int i = 0; i < 300; ++i) {
    seed = seed * 1103515245U + 12345U;
    // The low bits of such a generator repeat after short periods, so they are shifted away before
    // the value is split up.
    const unsigned r = seed >> 8;
    // Four provider ids, five starts, three lengths and three sources give 180 combinations. With
    // 300 events some must repeat, so the list holds duplicates to remove as well as ties to keep
    // in order.
    auto event = at("e" + std::to_string(i), "uid" + std::to_string(r % 4), static_cast<double>((r / 4) % 5),
                    static_cast<double>(1 + (r / 20) % 3));
    event.source = sources[(r / 60) % 3];
    given.push_back(std::move(event));
  }
  // The expected list is made the plain way: duplicates first, so that the earliest given copy
  // stays, then a stable sort. Sorting first could let another copy of an occurrence survive.
  auto plain = ZelCore::uniqueByIdentity(given);
  std::stable_sort(plain.begin(), plain.end(), &EventCacheManager::cacheOrder);
  EXPECT_EQ(ids(EventCacheManager::join(given, {})), ids(plain));
  EXPECT_EQ(ids(EventCacheManager::join(plain, {})), ids(plain)) << "a sorted list stays as it is";
}

// Pruning starts above maxCount and cuts down to targetCount. Events inside the window come first,
// and the remaining room is split 70 to 30 between earlier and later ones, rounding the earlier
// share down. With 200, 148 and 200 events the total is 548, over 547; the room is 365 - 148 =
// 217, of which 151 go to the past and 66 to the future. A share one side cannot fill is not
// passed on: of a room of 65, one past event and 20 later ones are kept.
TEST(EventCacheManager, PruningKeepsTheYearsAroundNowAndTheNearestBeyond) {
  struct Row {
    const char* name;
    PruneGroups given;
    PruneGroups kept;  // the latest `before`, the first `inside` by start, the earliest `after`
    std::size_t maxCount = 54'750;
    std::size_t targetCount = 36'500;
  };
  // Most rows use limits a hundredth of the cache's own (547 and 365) to stay quick; one row runs
  // at full size.
  const std::vector<Row> rows{
      {"at the limit nothing goes", {200, 147, 200}, {200, 147, 200}, 547, 365},
      {"one more prunes", {200, 148, 200}, {151, 148, 66}, 547, 365},
      {"more than the target inside: the nearest now, nothing outside", {80, 400, 80}, {0, 365, 0}, 547, 365},
      {"exactly the target inside", {100, 365, 100}, {0, 365, 0}, 547, 365},
      {"room shared 70 to 30, at full size", {15'000, 30'000, 15'000}, {4'550, 30'000, 1'950}},
      {"a short side leaves its share unused", {1, 300, 300}, {1, 300, 20}, 547, 365},
      {"a room of 3", {10, 0, 10}, {2, 0, 1}, 5, 3},
      {"a room of 7", {10, 0, 10}, {4, 0, 3}, 5, 7},
  };
  // The window's year bounds are worked out in this calendar, so it has to be UTC to agree with
  // the UTC dates the groups are built around.
  const auto calendar = CalendarTesting::calendarIn("UTC");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto pruned =
        EventCacheManager::pruneEvents(spread(row.given), t0, calendar, row.maxCount, row.targetCount);
    std::vector<std::string> expected;
    // Each kept group is a run from index 0, the end nearest the window or now, listed again in
    // time order.
    for (std::size_t j = row.kept.before; j-- > 0;) expected.push_back("b" + std::to_string(j));
    for (std::size_t i = 0; i < row.kept.inside; ++i) expected.push_back("i" + std::to_string(i));
    for (std::size_t j = 0; j < row.kept.after; ++j) expected.push_back("a" + std::to_string(j));
    EXPECT_EQ(ids(pruned), expected);
  }
}

// A cache on the test's data folder whose widget steps are counted.
struct EventCacheManagerTest : CalendarTesting::CalendarTest {
  // The save handler is wrapped, so the widget's file is still written and can be read by the
  // tests, while the reload handler is replaced outright and just counts.
  EventCacheManagerTest() {
    auto options = EventCacheManager::Options::standard();
    // The standard handler is copied out before the option is assigned, since the wrapper has to
    // call it after taking its place.
    auto standardSave = options.widgetSaveHandler;
    options.widgetSaveHandler = [this, standardSave](const std::vector<ZelCore::Event>& events) {
      ++widgetWrites;
      standardSave(events);
    };
    options.widgetReloadHandler = [this] { ++reloads; };
    cache = std::make_shared<EventCacheManager>(std::move(options));
  }

  template <class T>
  T run(Platform::Async<T> op) {
    return loop.runToCompletion(std::move(op));
  }
  std::filesystem::path file() const { return SharedKeys::appGroupFileURL("allEvents.json"); }
  // The file must exist: the optional is dereferenced unchecked. Tests that expect no file ask the
  // file system instead.
  std::vector<ZelCore::Event> onDisk() const {
    return EventCacheManager::decodeCacheFile(*Platform::readFileIfExists(file()));
  }
  void share(std::vector<ZelCore::Event> events) {
    Platform::Shared{SharedKeys::allEvents}.set(Platform::IdentifiedArray<ZelCore::Event>(std::move(events)));
  }
  // A fresh cache over the same files, as at the next launch.
  std::shared_ptr<EventCacheManager> relaunched() const { return std::make_shared<EventCacheManager>(); }

  // Both counters belong to the cache built in the constructor. A cache from relaunched() has the
  // standard options, and its writes are not counted here.
  int widgetWrites = 0;
  int reloads = 0;  // one per write of the cache file
  // Declared after the counters, so this reference is released before they are destroyed; the
  // handlers inside the cache point back into the fixture.
  std::shared_ptr<EventCacheManager> cache;
};

// The file is written one event at a time; its bytes are those of the whole list made one JSON
// array and written at once: none, one, several, texts to escape and outside ASCII, a series.
TEST(EventCacheManager, TheFileIsTheWholeListWrittenAsOneArray) {
  auto repeating = at("series-1", "series", 24);
  repeating.recurringEventId = "series";
  repeating.originalStartTime = repeating.startDate;
  repeating.recurrence = std::vector<std::string>{"RRULE:FREQ=WEEKLY;COUNT=4"};
  // The id needs escapes for a quote, a backslash and a newline; the provider id mixes text
  // outside ASCII with a control character.
  auto escaped = at("quote\"and\\slash\n", "é 日本 \u0001", 3);
  escaped.title = "Ünïcode \"title\"\t";
  // Every field that is written only when present, people with and without their own, a Google
  // calendar's source, and texts to escape among them.
  auto full = at("full", "f", 5);
  full.autoDeclineMode = ZelCore::EventAutoDeclineMode::declineAllConflictingInvitations;
  full.attendees = {ZelCore::Participant("https://a.example/p.png", "late \"maybe\"", "Ann", "ann@example.com", true,
                                         ZelCore::ResponseStatus::tentative),
                    ZelCore::Participant(std::nullopt, std::nullopt, "Bö", "bo@example.com", false,
                                         ZelCore::ResponseStatus::needsAction)};
  full.creator = ZelCore::Participant(std::nullopt, std::nullopt, "Cy", "cy@example.com", false, ZelCore::ResponseStatus::none);
  full.organizer = ZelCore::Participant(std::nullopt, "chair", "Org", "org@example.com", false, ZelCore::ResponseStatus::accepted);
  full.location = "Room \\ 4";
  full.notes = "line one\nline two";
  full.position = -3;
  full.tags = {"work", "ü"};
  full.guestsCanModify = false;
  full.isLocked = true;
  full.url = "https://meet.example/x?y=1&z=2";
  full.status = ZelCore::EventStatus::tentative;
  full.type = ZelCore::EventType::outOfOffice;
  full.isAllDay = true;
  auto google = at("google", "g", 6);
  google.source = ZelCore::CalendarSource::googleCalendar("me@example.com");
  const std::vector<std::vector<ZelCore::Event>> lists{{},
                                                       {at("one", "a", 1)},
                                                       {at("one", "a", 1), repeating, escaped, at("allday", "b", 0, 24)},
                                                       {full, escaped},
                                                       {google}};
  for (const auto& list : lists) {
    SCOPED_TRACE(list.size());
    // The reference text comes from the general JSON writer, so a field that the event-by-event
    // writer orders, escapes or omits differently shows up as a difference in bytes.
    Platform::Json whole = Platform::Json::array();
    for (const auto& e : list) whole.push_back(e.toJson(Platform::JsonDateForm::iso8601));
    EXPECT_EQ(EventCacheManager::encodeCacheFile(list), whole.dump());
    // A Google event's key reads back scoped by its account.
    if (std::none_of(list.begin(), list.end(), [](const ZelCore::Event& e) { return e.source.isGoogle(); })) {
      EXPECT_EQ(EventCacheManager::decodeCacheFile(EventCacheManager::encodeCacheFile(list)), list);
    }
  }
}

TEST_F(EventCacheManagerTest, TheFileHoldsISODatesAndLoadsAgain) {
  auto repeating = at("series-1", "series", 24);
  repeating.recurringEventId = "series";
  repeating.originalStartTime = repeating.startDate;
  repeating.recurrence = std::vector<std::string>{"RRULE:FREQ=WEEKLY;COUNT=4"};
  // The events are given out of order, at 48, 24 and 360 hours, and are expected back sorted by
  // start. The last is 15 days away, so the file holds three events and the widget's snapshot two.
  run(cache->saveEvents({at("late", "b", 48), repeating, at("beyond the widget's fortnight", "c", 24 * 15)}));

  const auto text = *Platform::readFileIfExists(file());
  EXPECT_THAT(text, testing::HasSubstr(R"("startDate":"2023-11-15T22:13:20Z")"));
  EXPECT_THAT(text, testing::HasSubstr(R"("originalStartTime":"2023-11-15T22:13:20Z")"));
  // A fresh cache is needed here, because the one that saved would answer from memory without
  // decoding the dates.
  const auto loaded = run(relaunched()->loadCachedEvents());
  EXPECT_EQ(loaded, (std::vector<ZelCore::Event>{repeating, at("late", "b", 48),
                                                 at("beyond the widget's fortnight", "c", 24 * 15)}));
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(Platform::parseJson(*Platform::readFileIfExists(UpNextWidgetEventSnapshot::fileURL())).size(), 2u);
}

TEST_F(EventCacheManagerTest, AFileIsReadOnceWithOneEventPerOccurrence) {
  // A timed event's occurrence includes its exact start, while an all-day event's goes by the UTC
  // day. 00:00 and 09:00 on 16 November are therefore one occurrence, and "first" stays because it
  // comes earlier in the file. Likewise "b" and "c" have the same provider id and start, so "b"
  // stays.
  auto allDayMorning = at("first", "x", 2);
  allDayMorning.isAllDay = true;
  allDayMorning.startDate = utc(2023, 11, 16, 0);
  auto allDayLater = allDayMorning;
  allDayLater.id = "second";
  allDayLater.startDate = utc(2023, 11, 16, 9);  // the same UTC day: the same occurrence
  Platform::writeFileAtomically(file(), EventCacheManager::encodeCacheFile(
                                            {at("b", "y", 5), allDayMorning, at("c", "y", 5), allDayLater}));
  EXPECT_EQ(ids(run(cache->loadCachedEvents())), (std::vector<std::string>{"b", "first"}));
  // The file is not read again: another program's change is not seen by this process.
  Platform::writeFileAtomically(file(), "[]");
  EXPECT_EQ(run(cache->loadCachedEvents()).size(), 2u);
}

TEST_F(EventCacheManagerTest, AnUnreadableFileIsLoggedAndReadAsEmpty) {
  // The last case is well-formed JSON whose events carry dates in toJson's default form instead of
  // the ISO form the cache reads. One such event is enough for the whole file to count as
  // unreadable.
  const std::vector<std::pair<const char*, std::string>> files{
      {"not JSON", "[{"},
      {"not a list", R"({"events":[]})"},
      {"dates as numbers", Platform::Json::array({at("a", "x", 1).toJson()}).dump()},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    Platform::writeFileAtomically(file(), bytes);
    Platform::LogRecorder log;
    // Each pass uses a new cache, since a cache that has loaded once would not look at the next
    // file.
    EXPECT_TRUE(run(relaunched()->loadCachedEvents()).empty());
    EXPECT_THAT(errors(log), testing::ElementsAre("Failed to load cached events: <private>"));
    EXPECT_EQ(*Platform::readFileIfExists(file()), bytes) << "kept until the next write";
  }
}

TEST_F(EventCacheManagerTest, MergesKeepTheCachedIdOfAnOccurrence) {
  run(cache->saveEvents({at("old-id", "x", 1), at("other", "y", 2)}));
  // Same provider id and start as "old-id", so this is the same occurrence under another id. The
  // merge takes the new title but keeps the cached id, and giving the event twice adds nothing.
  auto renamed = at("new-id", "x", 1);
  renamed.title = "Renamed";
  run(cache->saveEvents({renamed, renamed}));
  const auto events = onDisk();
  ASSERT_EQ(ids(events), (std::vector<std::string>{"old-id", "other"}));
  EXPECT_EQ(events[0].title, "Renamed");

  // Nothing to merge writes nothing; an empty shared list still rewrites the widget.
  run(cache->saveEvents({}));
  // Two saves so far have reloaded the widgets, and the empty one did not. upsertEvents then adds
  // one reload although the shared list has nothing to merge.
  EXPECT_EQ(reloads, 2);
  run(cache->upsertEvents());
  EXPECT_EQ(reloads, 3);
  EXPECT_EQ(widgetWrites, 3);
}

// A save that changes nothing leaves the file as it is (a start's delayed save of every shown event
// rewrote megabytes of the same events); the widgets are written all the same, as their fortnight
// moves with the clock.
TEST_F(EventCacheManagerTest, ASaveOfWhatTheFileHoldsLeavesTheFileAlone) {
  // Every case starts from these two events on disk. The shared list is merged into them, so
  // sharing fewer events removes none: with only "a" shared, "b" stays in the file.
  const std::vector<ZelCore::Event> seeded{at("a", "x", 1), at("b", "y", 2)};
  auto renamed = seeded[1];
  renamed.title = "Renamed";
  struct Case {
    const char* name;
    std::vector<ZelCore::Event> shared;
    bool rewritten;
  };
  const std::vector<Case> cases = {
      {"the same events", seeded, false},
      {"fewer of the same events", {seeded[0]}, false},
      {"a title changed", {seeded[0], renamed}, true},
      {"a new event", {at("c", "z", 3)}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a cache that has not loaded yet, so that it reads the file written on the
    // next line and not the previous case's events.
    cache = relaunched();
    // A trailing newline is valid JSON whitespace that the encoder does not write, so it is still
    // there exactly when the file was left alone.
    Platform::writeFileAtomically(file(), EventCacheManager::encodeCacheFile(seeded) + "\n");  // the mark
    share(c.shared);
    run(cache->upsertEvents());
    const std::string text = *Platform::readFileIfExists(file());
    EXPECT_EQ(!text.ends_with("\n"), c.rewritten);
    auto expected = seeded;
    ZelCore::mergeByIdentity(expected, c.shared);
    EXPECT_EQ(onDisk(), expected);
    EXPECT_EQ(run(relaunched()->loadCachedEvents()), expected);
  }
}

TEST_F(EventCacheManagerTest, AFailedWriteLeavesWhatTheFileHeld) {
  run(cache->saveEvents({at("kept", "x", 1)}));
  auto unwritable = at("bad", "y", 2);
  unwritable.title = "\xff\xfe";  // no UTF-8: the encoder refuses the whole list
  // Holds a function that starts the write, not a started operation, so each write begins inside
  // the loop, after its own log recorder is in place.
  struct Write {
    std::function<Platform::Async<void>()> start;
    bool reportsFailure;  // the sync's write says so, so that its token stays where it was
  };
  // Both writes log the failure, but only the second passes it on. It also asks to remove "kept",
  // which shows that a failed write undoes the removal too: had it stuck, the checks below would
  // find an empty cache.
  const std::vector<Write> writes{
      {[&] { return cache->saveEvents({unwritable}); }, false},
      {[&] { return cache->removeAndSaveEvents({"kept"}, {}, {}, {unwritable}); }, true},
  };
  for (std::size_t i = 0; i < writes.size(); ++i) {
    SCOPED_TRACE(i);
    Platform::LogRecorder log;
    if (writes[i].reportsFailure) {
      EXPECT_ANY_THROW(run(writes[i].start()));
    } else {
      EXPECT_NO_THROW(run(writes[i].start()));
    }
    EXPECT_THAT(errors(log), testing::ElementsAre("Failed to save cached events: <private>"));
    // Memory must agree with the disk after a failure; otherwise a later successful save would
    // write changes that were reported as failed.
    EXPECT_EQ(ids(run(cache->loadCachedEvents())), (std::vector<std::string>{"kept"}));
    EXPECT_EQ(ids(onDisk()), (std::vector<std::string>{"kept"}));
  }
}

// A file whose texts hold bytes that are not UTF-8 (another program's, or a broken disk's) reads
// with U+FFFD in their place instead of as an empty cache; the file stays as it is until the next
// write, which then succeeds.
TEST_F(EventCacheManagerTest, BytesThatAreNotUtf8ReadAsReplacementCharactersAndTheCacheStaysWritable) {
  run(cache->saveEvents({at("a", "x", 1)}));
  std::string text = *Platform::readFileIfExists(file());
  const auto title = text.find("\"title\":\"");
  ASSERT_NE(title, std::string::npos);
  // The searched text is 9 characters long, so this inserts just inside the title's opening quote.
  // A lone E9 followed by a space is a broken sequence, and FF never occurs in UTF-8; each becomes
  // one U+FFFD, with the space between them kept.
  text.insert(title + 9, "Caf\xe9 \xff");
  Platform::writeFileAtomically(file(), text);

  const auto fresh = relaunched();
  const auto loaded = run(fresh->loadCachedEvents());
  ASSERT_EQ(ids(loaded), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(loaded[0].title.starts_with("Caf\uFFFD \uFFFD"));
  EXPECT_EQ(*Platform::readFileIfExists(file()), text) << "reading leaves the file as it was";

  // The same cache saves again, so the event with the replaced characters goes through the
  // encoder. This fails if the raw bytes were carried along in memory.
  run(fresh->saveEvents({at("b", "y", 2)}));
  EXPECT_EQ(ids(onDisk()), (std::vector<std::string>{"a", "b"}));
}

// A file written when Google events were keyed by Google's id alone reads with the keys of their
// accounts, so an invitation held by two accounts can be told apart from then on; a removal by
// Google's id in one account's scope leaves the other account's copy.
TEST_F(EventCacheManagerTest, BareGoogleIdsReadAsKeysOfTheirAccountsAndRemovalsKeepToTheirScope) {
  // Both accounts' copies have the same provider id and, with equal hours, the same start. What
  // separates them is the account in their source.
  auto google = [](std::string id, const std::string& email, double hours) {
    auto made = at(std::move(id), "invite@example.com", hours);
    made.source = ZelCore::CalendarSource::googleCalendar(email);
    return made;
  };
  const auto local = at("local", "store-id", 1);
  Platform::writeFileAtomically(file(), EventCacheManager::encodeCacheFile({local, google("invite", "ada@example.com", 2)}));

  const auto fresh = relaunched();
  EXPECT_EQ(CalendarTesting::keys(run(fresh->loadCachedEvents())), (std::vector<std::string>{"local", "ada@example.com/invite"}));

  // Saving Bob's copy adds an event instead of replacing Ada's, so the account is part of what
  // makes an occurrence the same.
  run(fresh->saveEvents({google("bob@example.com/invite", "bob@example.com", 2)}));
  EXPECT_EQ(CalendarTesting::keys(onDisk()), (std::vector<std::string>{"local", "ada@example.com/invite", "bob@example.com/invite"}));
  // The bare id "invite" fits both copies, and the predicate decides which may go. Here it accepts
  // Bob's account, so Ada's copy and the local event stay.
  run(fresh->removeEvents({"invite"}, {}, {}, [](const ZelCore::Event& event) {
    return event.source.email() == std::optional<std::string>("bob@example.com");
  }));
  EXPECT_EQ(CalendarTesting::keys(onDisk()), (std::vector<std::string>{"local", "ada@example.com/invite"}));
}

TEST_F(EventCacheManagerTest, DelayedSavesCoalesceAndSaveNowWinsOverThem) {
  share({at("a", "x", 1)});
  run(cache->scheduleSave(1.0));
  advance(0.5);
  // The second request replaces the first and starts its delay afresh: due at 1.0 s before, now at
  // 1.5 s. At 1.4 s nothing may have been written.
  run(cache->scheduleSave(1.0));
  advance(0.9);
  EXPECT_EQ(reloads, 0);
  advance(0.1);
  EXPECT_EQ(reloads, 1) << "one write, 1.5 s after the first request";
  advance(5);
  EXPECT_EQ(reloads, 1);

  run(cache->scheduleSave(1.0));
  run(cache->saveNow());
  EXPECT_EQ(reloads, 2);
  advance(5);
  EXPECT_EQ(reloads, 2) << "the waiting save was dropped";
}

TEST_F(EventCacheManagerTest, RemovalsDropByIdProviderIdAndSeriesAndKeepAWaitingSave) {
  // The occurrences have one provider id and one series id and differ in their start, so the join
  // keeps them apart.
  auto occurrence = [](std::string id, double hours) {
    auto made = at(std::move(id), "series-occurrence", hours);
    made.recurringEventId = "series";
    return made;
  };
  run(cache->saveEvents({at("a", "x", 1), at("b", "y", 2), occurrence("s1", 3), occurrence("s2", 4), at("c", "z", 5)}));
  const int written = reloads;

  run(cache->removeEvents({}, {}, {}));
  run(cache->removeEvents({"unknown"}, {"none"}, {"nothing"}));
  EXPECT_EQ(reloads, written) << "nothing matched, nothing written";
  // One call removes by all three keys: "a" by its id, "c" by its provider id "z", and s1 and s2
  // by their series, which leaves "b".
  run(cache->removeEvents({"a"}, {"z"}, {"series"}));
  EXPECT_EQ(ids(onDisk()), (std::vector<std::string>{"b"}));

  // A change of the shared list waiting for its delayed save still reaches the file after a
  // removal cancelled that save.
  share({at("b", "y", 2), at("fresh", "w", 6)});
  run(cache->scheduleSave(1.0));
  run(cache->removeEvents({"b"}, {}, {}));
  EXPECT_EQ(ids(onDisk()), std::vector<std::string>{});
  advance(1.0);
  // "b" is back because a removal changes the cache, not the shared list. The waiting save then
  // merges the shared events in again, so a caller that wants an event gone has to drop it from
  // the shared list too.
  EXPECT_EQ(ids(onDisk()), (std::vector<std::string>{"b", "fresh"}));
}

TEST_F(EventCacheManagerTest, ARemovalWithASaveWritesOnceWhatTheTwoCallsWouldWrite) {
  auto occurrence = [](std::string id, double hours) {
    auto made = at(std::move(id), "series-occurrence", hours);
    made.recurringEventId = "series";
    return made;
  };
  const std::vector<ZelCore::Event> seeded{at("a", "x", 1), at("b", "y", 2), occurrence("s1", 3), occurrence("s2", 4)};
  auto renamed = at("b-elsewhere", "y", 2);
  renamed.title = "Renamed";
  // Each event tests one point of the order. "b-elsewhere" is the same occurrence as "b" and must
  // end up under that id; "s3" belongs to the series being removed and survives only because the
  // removal comes before the merge.
  const std::vector<ZelCore::Event> incoming{renamed, occurrence("s3", 5), at("fresh", "w", 6)};
  run(cache->saveEvents(seeded));
  run(cache->removeEvents({"a"}, {}, {"series"}));
  run(cache->saveEvents(incoming));
  const auto twoCalls = *Platform::readFileIfExists(file());

  // Starting over from an empty cache lets the combined call work on the same state as the two
  // calls did, so that the files can be compared byte for byte.
  run(cache->deleteCache());
  run(cache->saveEvents(seeded));
  // Counted after the seeding save, so the differences below belong to the combined call alone.
  const int written = reloads;
  const int widgetsWritten = widgetWrites;
  run(cache->removeAndSaveEvents({"a"}, {}, {"series"}, incoming));
  EXPECT_EQ(*Platform::readFileIfExists(file()), twoCalls);
  EXPECT_EQ(ids(onDisk()), (std::vector<std::string>{"b", "s3", "fresh"}));
  EXPECT_EQ(reloads, written + 1);
  EXPECT_EQ(widgetWrites, widgetsWritten + 1);

  // Nothing matched and nothing given writes nothing; a removal alone writes as removeEvents does.
  run(cache->removeAndSaveEvents({"unknown"}, {}, {}, {}));
  run(cache->removeAndSaveEvents({}, {}, {}, {}));
  EXPECT_EQ(reloads, written + 1);
  run(cache->removeAndSaveEvents({"fresh"}, {}, {}, {}));
  EXPECT_EQ(ids(onDisk()), (std::vector<std::string>{"b", "s3"}));
  EXPECT_EQ(reloads, written + 2);
}

TEST_F(EventCacheManagerTest, RangesAndHydrationReadTheCache) {
  // The first event ends exactly at t0 and the third starts exactly at the range's end, two hours
  // later. Touching a bound is not overlapping, so neither is returned.
  run(cache->saveEvents({at("ends-at-start", "a", -1), at("inside", "b", 0.5), at("starts-at-end", "c", 2),
                         at("next-year", "d", 24 * 365)}));
  EXPECT_EQ(ids(run(cache->cachedEventsInRange(t0, t0.addingTimeInterval(2 * 3600)))),
            std::vector<std::string>{"inside"});

  // The window is this month and the next two: an empty shared list takes the window's events,
  // one holding events merges them in.
  run(cache->hydrateSharedEvents());
  // Hydration takes whole months, so the event that is already over is included, while the one 365
  // days ahead is outside.
  EXPECT_EQ(ids(Platform::Shared{SharedKeys::allEvents}.value().elements()),
            (std::vector<std::string>{"ends-at-start", "inside", "starts-at-end"}));
  share({at("live", "e", 3)});
  run(cache->hydrateSharedEvents());
  // The live event stays first although it starts later than the others: merging appends what is
  // new and does not sort the shared list again.
  EXPECT_EQ(ids(Platform::Shared{SharedKeys::allEvents}.value().elements()),
            (std::vector<std::string>{"live", "ends-at-start", "inside", "starts-at-end"}));
}

TEST_F(EventCacheManagerTest, DeletingEmptiesTheCacheAndRemovesItsFiles) {
  run(cache->saveEvents({at("a", "x", 1)}));
  ASSERT_TRUE(std::filesystem::exists(UpNextWidgetEventSnapshot::fileURL()));
  run(cache->deleteCache());
  EXPECT_FALSE(std::filesystem::exists(file()));
  EXPECT_FALSE(std::filesystem::exists(UpNextWidgetEventSnapshot::fileURL()));
  // The file is put back by hand behind the cache's back. After a deletion the cache counts as
  // loaded and empty, so leftovers on disk cannot bring events back.
  Platform::writeFileAtomically(file(), EventCacheManager::encodeCacheFile({at("b", "y", 1)}));
  EXPECT_TRUE(run(cache->loadCachedEvents()).empty()) << "the disk is not read again";
}

TEST_F(EventCacheManagerTest, TheWarmUpGateRunsOneAtATimeAndWaitsADay) {
  const auto metadataFile = SharedKeys::appGroupFileURL("appleArchiveWarmupMetadata.json");
  // With no metadata yet the first warm-up may start. From then until endAppleArchiveWarmup this
  // cache refuses another, whatever the dates say.
  EXPECT_TRUE(run(cache->beginAppleArchiveWarmup(t0, 86'400)));
  EXPECT_FALSE(run(cache->beginAppleArchiveWarmup(t0, 86'400))) << "one is running";
  // Completion is recorded before the gate is opened, so the next attempt finds the new date.
  run(cache->saveWarmupMetadata({t0}));
  run(cache->endAppleArchiveWarmup());
  EXPECT_EQ(*Platform::readFileIfExists(metadataFile), R"({"lastCompletedAt":"2023-11-14T22:13:20Z"})");

  struct Row {
    const char* name;
    double after;
    bool allowed;
  };
  // The wait is over once the full 86,400 seconds have passed: 86,399 is refused and 86,400
  // allowed. A time before the recorded completion gives a negative wait, which is refused as
  // well.
  for (const Row& row : std::vector<Row>{{"a second short of a day", 86'399, false},
                                         {"a day", 86'400, true},
                                         {"a clock set back", -10, false}}) {
    SCOPED_TRACE(row.name);
    // A new cache for each row has no warm-up running, so a refusal can come only from the
    // recorded date and not from the row before.
    const auto next = relaunched();
    EXPECT_EQ(run(next->beginAppleArchiveWarmup(t0.addingTimeInterval(row.after), 86'400)), row.allowed);
  }

  Platform::writeFileAtomically(metadataFile, "{not json");
  Platform::LogRecorder log;
  const auto next = relaunched();
  // Metadata that cannot be parsed counts as none, so the warm-up is allowed again. The log holds
  // one line for the two calls made on this cache.
  EXPECT_EQ(run(next->loadWarmupMetadata()), EventCacheManager::AppleArchiveWarmupMetadata{});
  EXPECT_TRUE(run(next->beginAppleArchiveWarmup(t0, 86'400)));
  EXPECT_THAT(errors(log), testing::ElementsAre("Failed to load Apple archive warmup metadata: <private>"));
}

TEST_F(EventCacheManagerTest, AnArchiveMergesIntoTheFileWithoutTouchingTheWidget) {
  std::vector<ZelCore::Event> cached;
  for (int i = 0; i < 100; ++i) cached.push_back(at("cached-" + std::to_string(i), "e" + std::to_string(i), i));
  run(cache->saveEvents(cached));
  const auto widget = *Platform::readFileIfExists(UpNextWidgetEventSnapshot::fileURL());
  const int written = reloads;

  run(cache->mergeArchive({}));
  std::vector<ZelCore::Event> archive;
  for (int i = 0; i < 500; ++i) {
    // The first 100 archive events have the provider ids and starts of the cached ones, so they
    // update those under their cached ids; the other 400 are added. That makes 500 in all, with
    // "archive-100" right after the cached hundred.
    auto made = at("archive-" + std::to_string(i), "e" + std::to_string(i), i);
    made.title = "from the archive";
    archive.push_back(std::move(made));
  }
  // Installed after the empty merge, so the lines examined below belong to the large one.
  Platform::LogRecorder log;
  run(cache->mergeArchive(archive));

  const auto events = onDisk();
  ASSERT_EQ(events.size(), 500u);
  EXPECT_EQ(events[0].id, "cached-0");
  EXPECT_EQ(events[0].title, "from the archive");
  EXPECT_EQ(events[100].id, "archive-100");
  EXPECT_EQ(run(cache->loadCachedEvents()), events);
  // The widget's bytes and the reload count are the same as before the merge, although titles of
  // events in its fortnight have changed in the cache.
  EXPECT_EQ(*Platform::readFileIfExists(UpNextWidgetEventSnapshot::fileURL()), widget);
  EXPECT_EQ(reloads, written);
  bool logged = false;
  for (const auto& entry : log.entries("EventCacheManager")) {
    // Matches up to the size in bytes, which depends on the encoding and is not fixed here.
    logged = logged || entry.message.starts_with("Archive cache merged incoming=500 merged=500 bytes=");
  }
  EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace Vorna
