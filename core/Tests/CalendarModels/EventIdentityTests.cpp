#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/Sources/Models/EventIdentity.hpp"
#include "platform/Shared/IdentifiedArray.hpp"
#include "core/Tests/CalendarModels/EventFixtures.hpp"

namespace ZelCore {
namespace {

using Fixtures::event;
using Fixtures::march1;

const auto google = CalendarSource::googleCalendar("me@example.com");

std::vector<std::string> ids(const std::vector<Event>& events) {
  std::vector<std::string> result;
  for (const Event& e : events) result.push_back(e.id);
  return result;
}

TEST(EventIdentity, WhatMakesTwoValuesOneOccurrence) {
  const Event a = event("g1", "uid", march1, google);
  Event renamed = a;
  renamed.id = "g2";
  renamed.title = "Other";
  renamed.recurringEventId = "series";
  renamed.endDate = march1.addingTimeInterval(60);
  EXPECT_TRUE(sameOccurrence(a, renamed));

  Event apple = a;
  apple.source = CalendarSource::appleCalendar();
  EXPECT_FALSE(sameOccurrence(a, apple));
  Event otherAccount = a;
  otherAccount.source = CalendarSource::googleCalendar("Me@example.com");
  EXPECT_FALSE(sameOccurrence(a, otherAccount));
  Event otherUID = a;
  otherUID.eventID = "UID";
  EXPECT_FALSE(sameOccurrence(a, otherUID));
  Event later = a;
  later.startDate = march1.addingTimeInterval(1);
  EXPECT_FALSE(sameOccurrence(a, later));

  const std::unordered_set<EventIdentity> set = {identity(a), identity(renamed), identity(apple),
                                                 identity(otherAccount), identity(later)};
  EXPECT_EQ(set.size(), 4u);
}

// An all-day event counts by its UTC day, whatever time of day a provider reports for it.
TEST(EventIdentity, AllDayEventsByTheirUTCDay) {
  struct Case {
    std::string name;
    double startOffset;  // seconds from 1 March 2024 00:00 UTC
    double expectedDay;  // the identity's start, same scale
  };
  const std::vector<Case> cases = {
      {"UTC midnight", 0, 0},
      {"afternoon of the same UTC day", 15.5 * 3600, 0},
      {"last second of the day", 86399.5, 0},
      {"local midnight one hour east of UTC", -3600, -86400},  // 29 Feb 23:00 UTC
      {"local midnight in New York", 5 * 3600, 0},               // 1 Mar 05:00 UTC
      {"local midnight in Auckland", -13 * 3600, -86400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Event e = event("a", "uid", march1.addingTimeInterval(c.startOffset));
    e.isAllDay = true;
    EXPECT_EQ(identity(e).startDate, march1.addingTimeInterval(c.expectedDay));
  }

  Event morning = event("a", "uid", march1);
  morning.isAllDay = true;
  Event afternoon = event("b", "uid", march1.addingTimeInterval(15.5 * 3600));
  afternoon.isAllDay = true;
  EXPECT_TRUE(sameOccurrence(morning, afternoon));
  afternoon.isAllDay = false;
  EXPECT_FALSE(sameOccurrence(morning, afternoon));
  // Before the reference date the days are counted the same way.
  Event early = event("c", "uid", Platform::Date(-3600));
  early.isAllDay = true;
  EXPECT_EQ(identity(early).startDate, Platform::Date(-86400));
}

TEST(EventIdentityLists, UniqueKeepsFirstRemoveKeepsLast) {
  const Event a = event("1", "uid-a", march1, google);
  const Event b = event("2", "uid-b", march1, google);
  Event aAgain = a;
  aAgain.id = "3";
  aAgain.title = "newer";
  const std::vector<Event> list = {a, b, aAgain};

  EXPECT_EQ(ids(uniqueByIdentity(list)), (std::vector<std::string>{"1", "2"}));
  // In place the same, also for an all-day event counted by its UTC day and another provider's.
  Event allDay = event("4", "uid-a", march1.addingTimeInterval(86400 + 3600), google);
  allDay.isAllDay = true;
  Event allDayAgain = allDay;
  allDayAgain.id = "5";
  allDayAgain.startDate = march1.addingTimeInterval(86400 + 7200);
  auto inPlace = list;
  inPlace.insert(inPlace.end(), {allDay, allDayAgain, event("6", "uid-a", march1)});
  const auto expected = ids(uniqueByIdentity(inPlace));
  keepFirstOfEachOccurrence(inPlace);
  EXPECT_EQ(ids(inPlace), expected);
  EXPECT_EQ(expected, (std::vector<std::string>{"1", "2", "4", "6"}));

  auto copy = list;
  EXPECT_TRUE(removeDuplicateEvents(copy));
  EXPECT_EQ(ids(copy), (std::vector<std::string>{"2", "3"}));
  EXPECT_FALSE(removeDuplicateEvents(copy));

  // Same id, different occurrences: the later one stays.
  std::vector<Event> sameID = {event("1", "x", march1), event("1", "y", march1.addingTimeInterval(60))};
  EXPECT_TRUE(removeDuplicateEvents(sameID));
  ASSERT_EQ(sameID.size(), 1u);
  EXPECT_EQ(sameID[0].eventID, "y");

  // Both passes in one list, order of the rest kept.
  std::vector<Event> mixed = {event("1", "p", march1), event("2", "q", march1), event("1", "r", march1),
                              event("4", "q", march1), event("5", "s", march1)};
  EXPECT_TRUE(removeDuplicateEvents(mixed));
  EXPECT_EQ(ids(mixed), (std::vector<std::string>{"1", "4", "5"}));
}

TEST(EventIdentityLists, MergeByIdentity) {
  const Event stored1 = event("s1", "uid-1", march1, google);
  const Event stored2 = event("s2", "uid-2", march1, google);

  {
    SCOPED_TRACE("same occurrence under a new id updates in place and keeps the stored id");
    std::vector<Event> list = {stored1, stored2};
    Event incoming = stored1;
    incoming.id = "fresh";
    incoming.title = "Moved room";
    EXPECT_TRUE(mergeByIdentity(list, {incoming}));
    EXPECT_EQ(ids(list), (std::vector<std::string>{"s1", "s2"}));
    EXPECT_EQ(list[0].title, "Moved room");
    EXPECT_FALSE(mergeByIdentity(list, {incoming}));  // merging it again changes nothing
  }
  {
    SCOPED_TRACE("same id with a new start replaces in place and is found by its new identity");
    std::vector<Event> list = {stored1, stored2};
    Event moved = stored1;
    moved.startDate = march1.addingTimeInterval(7200);
    EXPECT_TRUE(mergeByIdentity(list, {moved}));
    EXPECT_EQ(ids(list), (std::vector<std::string>{"s1", "s2"}));
    EXPECT_EQ(list[0].startDate, moved.startDate);
    Event movedAgain = moved;
    movedAgain.id = "other-key";
    movedAgain.notes = "x";
    EXPECT_TRUE(mergeByIdentity(list, {movedAgain}));
    EXPECT_EQ(ids(list), (std::vector<std::string>{"s1", "s2"}));
    EXPECT_EQ(list[0].notes, "x");
  }
  {
    SCOPED_TRACE("identity wins over id");
    std::vector<Event> list = {stored1, stored2};
    Event incoming = stored2;  // the occurrence of s2 …
    incoming.id = "s1";        // … carrying s1's key
    incoming.title = "from s2";
    EXPECT_TRUE(mergeByIdentity(list, {incoming}));
    EXPECT_EQ(ids(list), (std::vector<std::string>{"s1", "s2"}));
    EXPECT_EQ(list[0].title, "Standup");
    EXPECT_EQ(list[1].title, "from s2");
  }
  {
    SCOPED_TRACE("new events are appended; untouched ones stay");
    std::vector<Event> list = {stored1};
    const Event fresh = event("n1", "uid-3", march1, google);
    EXPECT_TRUE(mergeByIdentity(list, {fresh, fresh}));
    EXPECT_EQ(ids(list), (std::vector<std::string>{"s1", "n1"}));
  }
  {
    SCOPED_TRACE("a re-keyed event meeting another stored occurrence leaves one value");
    std::vector<Event> list = {stored1, stored2};
    Event incoming = stored1;
    incoming.eventID = "uid-2";  // s1 now turns out to be s2's occurrence
    incoming.title = "merged";
    // The identity lookup finds s2 first, so s2 takes the values and s1 stays.
    EXPECT_TRUE(mergeByIdentity(list, {incoming}));
    EXPECT_EQ(ids(list), (std::vector<std::string>{"s1", "s2"}));
    EXPECT_EQ(list[1].title, "merged");
  }
  {
    SCOPED_TRACE("an occurrence re-keyed by id is found by its new identity later in the same merge");
    std::vector<Event> list = {stored1, stored2};
    Event first = event("n1", "uid-9", march1, google);
    Event second = first;  // the same new occurrence arrives again under s2's id
    second.id = "s2";
    second.startDate = march1.addingTimeInterval(60);
    Event third = first;
    third.id = "s1";
    third.startDate = march1.addingTimeInterval(60);
    third.title = "dup";
    EXPECT_TRUE(mergeByIdentity(list, {first, second, third}));
    // s2 took the occurrence at +60; "third" matched that identity and updated s2 again.
    EXPECT_EQ(ids(list), (std::vector<std::string>{"s1", "s2", "n1"}));
    EXPECT_EQ(list[1].title, "dup");
  }
  {
    SCOPED_TRACE("empty incoming list");
    std::vector<Event> list = {stored1, stored2};
    EXPECT_FALSE(mergeByIdentity(list, {}));
    EXPECT_EQ(ids(list), (std::vector<std::string>{"s1", "s2"}));
    std::vector<Event> withDuplicates = {stored1, stored1};
    EXPECT_TRUE(mergeByIdentity(withDuplicates, {}));
    EXPECT_EQ(withDuplicates.size(), 1u);
  }
}

}  // namespace
}  // namespace ZelCore

namespace ZelCore {
namespace {

// The list operations read identities in place; these are the same operations written plainly,
// with owned identity keys, to hold the fast forms to on lists full of shared ids and occurrences.
bool plainRemoveDuplicates(std::vector<Event>& events) {
  const auto keepLastBy = [&events](auto key) {
    std::vector<Event> kept;
    std::unordered_set<decltype(key(events.front()))> seen;
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
      if (seen.insert(key(*it)).second) kept.insert(kept.begin(), *it);
    }
    const bool removed = kept.size() != events.size();
    events = std::move(kept);
    return removed;
  };
  if (events.empty()) return false;
  const bool byID = keepLastBy([](const Event& e) { return e.id; });
  const bool byIdentity = keepLastBy([](const Event& e) { return identity(e); });
  return byID || byIdentity;
}

bool plainMerge(std::vector<Event>& stored, const std::vector<Event>& incoming) {
  bool changed = plainRemoveDuplicates(stored);
  for (const Event& event : incoming) {
    auto same = std::find_if(stored.begin(), stored.end(), [&](const Event& e) { return sameOccurrence(e, event); });
    if (same != stored.end()) {
      Event updated = event;
      updated.id = same->id;
      if (updated != *same) {
        *same = std::move(updated);
        changed = true;
      }
      continue;
    }
    auto sameID = std::find_if(stored.begin(), stored.end(), [&](const Event& e) { return e.id == event.id; });
    if (sameID != stored.end()) {
      if (*sameID != event) {
        *sameID = event;
        changed = true;
      }
      continue;
    }
    stored.push_back(event);
    changed = true;
  }
  if (plainRemoveDuplicates(stored)) changed = true;
  return changed;
}

// Lists drawn from small pools of ids, provider ids, starts and accounts, so that most events share
// something with another.
std::vector<Event> crowdedList(unsigned seed, int count) {
  std::vector<Event> events;
  const CalendarSource sources[] = {google, CalendarSource::googleCalendar("you@example.com"),
                                    CalendarSource::appleCalendar()};
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245U + 12345U;
    const unsigned r = seed >> 8;
    Event e = event("id" + std::to_string(r % 13), "uid" + std::to_string((r / 13) % 7),
                    march1.addingTimeInterval(3600.0 * ((r / 91) % 5)), sources[(r / 455) % 3]);
    e.isAllDay = (r / 1365) % 4 == 0;
    e.title = "t" + std::to_string((r / 5460) % 3);
    events.push_back(std::move(e));
  }
  return events;
}

TEST(EventIdentityLists, FastFormsAgreeWithThePlainOnes) {
  for (unsigned seed = 1; seed <= 120; ++seed) {
    const auto stored = crowdedList(seed, 40);
    const auto incoming = crowdedList(seed * 7919U, 15);
    auto fast = stored;
    auto plain = stored;
    EXPECT_EQ(mergeByIdentity(fast, incoming), plainMerge(plain, incoming)) << "seed " << seed;
    EXPECT_EQ(fast, plain) << "seed " << seed;
    auto moving = stored;
    auto plainAgain = stored;
    EXPECT_EQ(mergeMovingByIdentity(moving, incoming), plainMerge(plainAgain, incoming)) << "seed " << seed;
    EXPECT_EQ(moving, plain) << "seed " << seed;

    auto fastDeduplicated = stored;
    auto plainDeduplicated = stored;
    EXPECT_EQ(removeDuplicateEvents(fastDeduplicated), plainRemoveDuplicates(plainDeduplicated)) << "seed " << seed;
    EXPECT_EQ(fastDeduplicated, plainDeduplicated) << "seed " << seed;

    auto inPlace = stored;
    keepFirstOfEachOccurrence(inPlace);
    EXPECT_EQ(uniqueByIdentity(stored), inPlace) << "seed " << seed;

    // Into an identified array: with repeated occurrences (the crowded list) and without.
    for (const auto& listed : {stored, uniqueByIdentity(stored)}) {
      const Platform::IdentifiedArray<Event> before(listed);
      auto array = before;
      auto asList = before.elements();
      const bool listChanged = mergeByIdentity(asList, incoming);
      EXPECT_EQ(mergeByIdentity(array, incoming), listChanged) << "seed " << seed;
      EXPECT_EQ(array.elements(), asList) << "seed " << seed;
      EXPECT_EQ(array.sharesStorageWith(before), !listChanged) << "seed " << seed;
    }
  }
}

// Long lists as a fetch of years gives them: mostly distinct occurrences (series with many starts,
// all-day days, two providers), with repeats of earlier ones spread through, so that keeping the
// first of each probes past taken places and the table of occurrences seen fills up.
TEST(EventIdentityLists, KeepingTheFirstOfLongListsAgreesWithThePlainForm) {
  const CalendarSource sources[] = {CalendarSource::appleCalendar(), google};
  // 512 events are the most whose table of occurrences seen lives on the stack.
  for (const int count : {0, 1, 2, 17, 511, 512, 513, 1000, 5000}) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
      std::vector<Event> events;
      unsigned state = seed;
      for (int i = 0; i < count; ++i) {
        state = state * 1103515245U + 12345U;
        const unsigned r = state >> 8;
        if (i > 0 && r % 5 == 0) {
          Event again = events[r % events.size()];
          again.id = "again" + std::to_string(i);
          if (again.isAllDay) again.startDate = again.startDate.addingTimeInterval(60);  // the same UTC day
          events.push_back(std::move(again));
          continue;
        }
        Event e = event("id" + std::to_string(i), "uid" + std::to_string(r % 97),
                        march1.addingTimeInterval(1800.0 * ((r / 97) % 4000)), sources[(r / 7) % 2]);
        e.isAllDay = r % 11 == 0;
        events.push_back(std::move(e));
      }
      auto inPlace = events;
      keepFirstOfEachOccurrence(inPlace);
      EXPECT_EQ(inPlace, uniqueByIdentity(events)) << "count " << count << " seed " << seed;
    }
  }
}

TEST(EventIdentityLists, AMergeIntoAnArrayWritesOnlyWhatChanged) {
  std::vector<Event> listed;
  for (int i = 0; i < 500; ++i) {
    listed.push_back(event("id" + std::to_string(i), "uid" + std::to_string(i), march1.addingTimeInterval(60.0 * i)));
  }
  const Platform::IdentifiedArray<Event> before(listed);
  auto array = before;
  Event moved = listed[7];
  moved.id = "other-key";  // the same occurrence under another key keeps the listed key
  moved.title = "Moved";
  Event added = event("new", "new-uid", march1);
  ASSERT_TRUE(mergeByIdentity(array, {moved, added}));
  ASSERT_EQ(array.size(), 501u);
  EXPECT_EQ(array[7].id, "id7");
  EXPECT_EQ(array[7].title, "Moved");
  EXPECT_EQ(array[500].id, "new");
  const auto difference = array.differenceFrom(before, array.size());
  ASSERT_TRUE(difference.has_value());
  EXPECT_LT(difference->older.size() + difference->newer.size(), 100u) << "most of the storage is still shared";
}

}  // namespace
}  // namespace ZelCore
