/*
 * Checks in-memory shared keys: handles on one key share a value, observers are signalled of
 * changes, and copies made in a snapshot scope are cut off from the live key. A write changes the
 * value at once, but callbacks run when the test's main loop is turned, so the tests write, run
 * the loop until idle and then look at what was recorded. Tests with threads join them first, so
 * the recording callbacks run on the test's own thread and need no lock. The keys are shared by
 * the tests; the fixture's fresh home keeps their values apart.
 */
#include "platform/Shared/Shared.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace {

using Platform::IdentifiedArray;
using Platform::Shared;
using Platform::SharedKey;

// The array finds a row by its id, while equality compares both fields. So {"a", 10} in place of
// {"a", 1} is the same row but a change worth a signal.
struct SharedRow {
  std::string id;
  int value = 0;
  bool operator==(const SharedRow&) const = default;
};

// Counts across the whole process, and other tests use the counter key too, so a test that checks
// it must set it to zero first.
int defaultCalls = 0;
int makeSeven() {
  ++defaultCalls;
  return 7;
}

// Holds the name and the address of the function; the 7 is made when a handle first needs the
// value.
constexpr auto counterKey = SharedKey<int>::inMemory("counter", &makeSeven);
constexpr auto otherCounterKey = SharedKey<int>::inMemory("otherCounter");
constexpr auto rowsKey = SharedKey<IdentifiedArray<SharedRow>>::inMemory("rows");
constexpr auto selectionKey = SharedKey<std::optional<std::string>>::inMemory("selection");

class SharedTest : public ::testing::Test {
 protected:
  Platform::SharedTesting::TemporaryHome home;  // every key starts fresh
  Platform::TestMainLoop loop;                  // the main actor
};

TEST_F(SharedTest, handlesOfOneKeyShareOneValueWhoseDefaultIsMadeOnFirstNeed) {
  defaultCalls = 0;
  Shared first{counterKey};
  EXPECT_EQ(defaultCalls, 0);  // making a handle does not need the value yet

  Shared second{counterKey};
  EXPECT_EQ(second.value(), 7);
  first.set(8);
  EXPECT_EQ(second.value(), 8);
  EXPECT_EQ(Shared{counterKey}.value(), 8);
  // Three handles and a write, yet one call: the default belongs to the key's value, not to a
  // handle.
  EXPECT_EQ(defaultCalls, 1);

  // The same name with another value type is a programming error, not a second value.
  EXPECT_THROW(Shared{SharedKey<std::string>::inMemory("counter")}, std::logic_error);

  // After a reset a new handle starts from the default again; old handles keep what they had.
  Platform::SharedTesting::resetAllKeys();
  Shared fresh{counterKey};
  // The fresh handle calls the function a second time and gets 7, while `first` stays on the value
  // from before the reset, still 8.
  EXPECT_EQ(fresh.value(), 7);
  EXPECT_EQ(defaultCalls, 2);
  EXPECT_EQ(first.value(), 8);
}

TEST_F(SharedTest, changesAreSignalledLaterOnTheMainActorAndEqualWritesSignalNoOne) {
  Shared rows{rowsKey};
  // Written before the subscription, with no turn of the loop in between. The first row below
  // expects no signal, so it also shows that this earlier write does not reach the later observer.
  rows.set(IdentifiedArray<SharedRow>({{"a", 1}, {"b", 2}}));
  std::vector<IdentifiedArray<SharedRow>> seen;
  const auto subscription = rows.observe([&seen](const IdentifiedArray<SharedRow>& value) { seen.push_back(value); });

  struct Write {
    const char* what;
    std::function<void(Shared<IdentifiedArray<SharedRow>>&)> apply;
    bool signals;
  };
  // The rows run in order on one array, so they depend on each other. The first five leave a=1,
  // b=2; then c=3 is added, a becomes 10, b goes, and c becomes 30. Moving the last row before the
  // append would leave it nothing to change.
  const std::vector<Write> writes = {
      {"set to an equal array", [](auto& s) { s.set(IdentifiedArray<SharedRow>({{"a", 1}, {"b", 2}})); }, false},
      {"append an id already there", [](auto& s) { s.append(SharedRow{"a", 5}); }, false},
      {"upsert an equal element", [](auto& s) { s.upsert(SharedRow{"b", 2}); }, false},
      {"remove an absent id", [](auto& s) { s.remove(std::string("zzz")); }, false},
      {"withLock that changes nothing", [](auto& s) { s.withLock([](auto& a) { return a.size(); }); }, false},
      {"append a new id", [](auto& s) { s.append(SharedRow{"c", 3}); }, true},
      {"upsert a changed element", [](auto& s) { s.upsert(SharedRow{"a", 10}); }, true},
      {"remove an id", [](auto& s) { s.remove(std::string("b")); }, true},
      {"withLock that changes an element", [](auto& s) { s.withLock([](auto& a) {
         // The pointer leads into the locked array and is null for an unknown id, so it is used
         // only inside this call.
         if (SharedRow* row = a.findMutable("c")) row->value = 30;
       }); },
       true},
  };
  for (const auto& write : writes) {
    SCOPED_TRACE(write.what);
    seen.clear();
    write.apply(rows);
    // Checked before the loop runs: a callback made during the write would already have filled the
    // list.
    EXPECT_TRUE(seen.empty()) << "signalled inside the writer's call";
    loop.runUntilIdle();
    if (write.signals) {
      ASSERT_EQ(seen.size(), 1U);
      EXPECT_EQ(seen.front(), rows.value());
    } else {
      EXPECT_TRUE(seen.empty());
    }
  }
}

TEST_F(SharedTest, aSignalCarriesTheWritersChangeContextAndABurstOfWritesGivesOneSignal) {
  Shared selection{selectionKey};
  std::vector<std::pair<std::optional<std::string>, std::string>> seen;
  const auto subscription = selection.observe([&seen](const std::optional<std::string>& value, const std::any& context) {
    // The cast throws unless the context holds exactly a std::string, which is why the scopes
    // below wrap their literals in one; a bare literal would be stored as a const char*.
    seen.emplace_back(value, context.has_value() ? std::any_cast<std::string>(context) : "none");
  });
  {
    const Platform::SharedChangeContext::Scope scope{std::any(std::string("spring"))};
    selection.set("T1");
  }
  // The scope has already ended here, yet "spring" is still expected: the context is taken when
  // the write is made, not when the signal is delivered.
  loop.runUntilIdle();
  selection.set("T2");
  loop.runUntilIdle();
  {
    const Platform::SharedChangeContext::Scope scope{std::any(std::string("ease"))};
    selection.set("T3");
    selection.set("T4");  // before the main actor ran: one signal, with the latest value and context
  }
  loop.runUntilIdle();
  using Seen = std::pair<std::optional<std::string>, std::string>;
  // T3 is missing because T4 replaced it before the loop ran. T2 was written outside any scope, so
  // it has no context left over from T1.
  EXPECT_EQ(seen, (std::vector<Seen>{{"T1", "spring"}, {"T2", "none"}, {"T4", "ease"}}));
}

TEST_F(SharedTest, anEndedSubscriptionGetsNothingEvenIfASignalWasAlreadyOnItsWay) {
  Shared counter{otherCounterKey};
  int calls = 0;
  auto subscription = counter.observe([&calls](int) { ++calls; });
  counter.set(1);
  // The signal for 1 is still waiting at this point, so ending the subscription must also stop a
  // delivery already due.
  subscription.cancel();
  loop.runUntilIdle();
  EXPECT_EQ(calls, 0);
}

TEST_F(SharedTest, anObserverThatThrowsIsLoggedAndTheOthersAreStillSignalled) {
  Shared counter{otherCounterKey};
  int calls = 0;
  // Subscribed before the working observer, so the exception comes first and would cut off the
  // other if it were not caught for each observer.
  const auto failing = counter.observe([](int) { throw std::runtime_error("view gone"); });
  const auto working = counter.observe([&calls](int) { ++calls; });
  const Platform::LogRecorder log;
  counter.set(3);
  loop.runUntilIdle();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(log.entries("SharedState").size(), 1U);
}

// A delivery goes over the observers it started with: one subscribed from a callback is first
// signalled by the next change, one ended from a callback is not signalled any more, and the
// list stays right through many subscriptions ended in any order.
TEST_F(SharedTest, subscriptionsMadeOrEndedWhileSignallingTakeEffectForTheNextSignal) {
  Shared counter{otherCounterKey};
  std::vector<std::string> calls;
  // Both handles are declared ahead of `first` because its callback uses them by reference, and so
  // they also outlive it.
  Platform::SharedSubscription late;
  Platform::SharedSubscription second;
  const auto first = counter.observe([&](int value) {
    calls.push_back("first " + std::to_string(value));
    // Limited to the value 1; otherwise each later change would subscribe another observer.
    if (value == 1) {
      second.cancel();
      late = counter.observe([&calls](int v) { calls.push_back("late " + std::to_string(v)); });
    }
  });
  second = counter.observe([&calls](int value) { calls.push_back("second " + std::to_string(value)); });
  counter.set(1);
  loop.runUntilIdle();
  counter.set(2);
  loop.runUntilIdle();
  // "second 1" is missing, as that observer was ended before its turn in the same delivery. "late
  // 1" is missing, as it joined after the delivery began.
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "first 2", "late 2"}));

  struct Case {
    const char* name;
    std::vector<int> ended;  // of observers 0 to 5, in this order
  };
  // Ending 4, 0 and 2 leaves 1, 3, 5; ending 1 twice leaves 0, 2, 3, 4, 5, so a repeated cancel
  // must not remove a neighbour.
  for (const Case& c : {Case{"none", {}}, Case{"first to last", {0, 1, 2, 3, 4, 5}}, Case{"last to first", {5, 4, 3, 2, 1, 0}},
                        Case{"middle ones", {2, 3}}, Case{"every other", {4, 0, 2}}, Case{"one twice", {1, 1}}}) {
    std::vector<int> signalled;
    std::vector<Platform::SharedSubscription> subscriptions;
    for (int i = 0; i < 6; ++i) subscriptions.push_back(counter.observe([&signalled, i](int) { signalled.push_back(i); }));
    for (const int i : c.ended) subscriptions[static_cast<std::size_t>(i)].cancel();
    // Adding one makes it a real change, since an equal write signals no one. The values run from
    // 3 to 8, so the callback for 1 above does not act again.
    counter.set(counter.value() + 1);
    loop.runUntilIdle();
    std::vector<int> expected;
    // Expects the remaining observers in the order they subscribed, whatever the order of ending.
    for (int i = 0; i < 6; ++i) {
      if (std::find(c.ended.begin(), c.ended.end(), i) == c.ended.end()) expected.push_back(i);
    }
    EXPECT_EQ(signalled, expected) << c.name;
  }
}

// Many threads change one key at once: nothing is lost, every reader sees a whole value, and the
// last signal observers get is the final value.
TEST_F(SharedTest, concurrentWritersOfOneKeyLoseNothing) {
  constexpr int writers = 4;
  constexpr int perWriter = 250;
  Shared rows{rowsKey};
  Shared counter{otherCounterKey};
  std::optional<IdentifiedArray<SharedRow>> lastSeen;
  const auto subscription = rows.observe([&lastSeen](const IdentifiedArray<SharedRow>& value) { lastSeen = value; });

  std::vector<std::thread> threads;
  for (int w = 0; w < writers; ++w) {
    threads.emplace_back([w] {
      Shared mine{rowsKey};  // each thread's own handle on the one value
      Shared count{otherCounterKey};
      for (int i = 0; i < perWriter; ++i) {
        mine.append(SharedRow{std::to_string(w) + "-" + std::to_string(i), i});
        // Reads and adds under one lock. Calling value() and then set() would let two threads
        // write the same sum and lose an increment.
        count.withLock([](int& n) { ++n; });
        // Changes a row that this thread added at i = 0, so the array is altered in place while
        // others append, and its size stays the same.
        if (i % 10 == 0) mine.upsert(SharedRow{std::to_string(w) + "-0", i});
      }
    });
  }
  std::thread reader([] {
    Shared view{rowsKey};
    std::size_t previous = 0;
    for (int i = 0; i < 200; ++i) {
      const auto snapshot = view.value();  // a copy that writers never change under it
      const auto size = snapshot.size();
      // No thread removes a row, so the size may only grow from one snapshot to the next.
      ASSERT_GE(size, previous);
      // Looks up each row by its id and expects its own position, which fails if the rows and the
      // lookup come from different moments.
      for (std::size_t k = 0; k < size; ++k) ASSERT_EQ(snapshot.indexOf(snapshot[k].id), k);
      previous = size;
    }
  });
  for (auto& thread : threads) thread.join();
  reader.join();
  loop.runUntilIdle();

  EXPECT_EQ(rows.value().size(), static_cast<std::size_t>(writers * perWriter));
  EXPECT_EQ(counter.value(), writers * perWriter);
  ASSERT_TRUE(lastSeen.has_value());
  EXPECT_EQ(*lastSeen, rows.value());
}

TEST_F(SharedTest, racingSetsLeaveObserversOnTheFinalValue) {
  Shared counter{otherCounterKey};
  std::vector<int> seen;
  const auto subscription = counter.observe([&seen](int value) { seen.push_back(value); });
  std::vector<std::thread> threads;
  for (int w = 1; w <= 4; ++w) {
    threads.emplace_back([w] {
      Shared mine{otherCounterKey};
      // Each thread has its own range, 1000 to 1199 up to 4000 to 4199, so no two writes are equal
      // and none is dropped as unchanged.
      for (int i = 0; i < 200; ++i) mine.set(w * 1000 + i);
    });
  }
  for (auto& thread : threads) thread.join();
  loop.runUntilIdle();
  ASSERT_FALSE(seen.empty());
  // Neither the winner nor the number of signals is known, as bursts may be merged; what must hold
  // is that the last signal agrees with the value.
  EXPECT_EQ(seen.back(), counter.value());
}

// A row state that embeds a shared field, as feature states do.
struct Tile {
  std::string id;
  Shared<int> counter{counterKey};
  bool operator==(const Tile&) const = default;
};

}  // namespace

// Marks Tile as a type with shared handles inside. The unnamed namespace is closed around this
// because a Platform template cannot be specialized within it, and it must come before the first
// use that would instantiate the trait for Tile.
template <>
struct Platform::MayHoldShared<Tile> : std::true_type {};

namespace {

// Reaches the counter key in three ways, by `counter`, by `alias` and through each tile, so a test
// can see whether they stay together when copied.
struct Board {
  Shared<int> counter{counterKey};
  Shared<int> alias{counterKey};
  Shared<std::optional<std::string>> selection{selectionKey};
  IdentifiedArray<Tile> tiles;
};

TEST_F(SharedTest, aSnapshotDetachesEveryHandleAndKeepsAliasesTogether) {
  Board live;
  live.counter.set(1);
  live.tiles.append(Tile{"t1"});

  std::optional<Board> snapshot;
  std::vector<std::string> keys;
  {
    // The copy must be made while this scope lives, and the keys asked for before it ends; the
    // results are therefore declared outside the block.
    const Platform::SnapshotScope scope;
    snapshot.emplace(live);
    keys = scope.keysSeen();
  }
  // Three handles on the counter were copied, but its key is listed once.
  EXPECT_EQ(keys, (std::vector<std::string>{"counter", "selection"}));

  EXPECT_EQ(snapshot->counter.value(), 1);
  snapshot->counter.set(5);
  EXPECT_EQ(snapshot->alias.value(), 5);                  // aliases share one detached copy
  ASSERT_EQ(snapshot->tiles.size(), 1U);
  EXPECT_EQ(snapshot->tiles[0].counter.value(), 5);  // so do handles inside the array
  EXPECT_EQ(live.counter.value(), 1);                     // the live key is untouched
  EXPECT_NE(snapshot->counter.identity(), live.counter.identity());
  EXPECT_FALSE(snapshot->counter == live.counter);        // handles compare current values
  // Brings the live value to the snapshot's 5: the handles are now equal, though they still lead
  // to separate values.
  live.counter.set(5);
  EXPECT_TRUE(snapshot->counter == live.counter);

  // Outside a scope a copy is another handle on the live key.
  const Board copy = live;
  EXPECT_EQ(copy.counter.identity(), live.counter.identity());
  // With no scope in force the array copy can share its storage, as its handles need no detaching.
  EXPECT_TRUE(copy.tiles.sharesStorageWith(live.tiles));
}

}  // namespace
