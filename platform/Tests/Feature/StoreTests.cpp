/*
 * Drives the example features through whole exchanges of actions, effects and time. The TestStore
 * tests send an action with its expected state change, advance the test clock, then receive what
 * the effects sent, in order of arrival; an action left over or an effect still running fails the
 * test at the end. The plain Store tests use no such assertions and look directly at lifetime,
 * observation and scoped access.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Feature/TestStore.hpp"
#include "platform/Tests/Feature/ExampleFeatures.hpp"

using namespace std::chrono_literals;

namespace Platform::Tests {
namespace {

using Search = SearchFeature;
using Row = RowFeature;

// latency and failure are read when a fake search runs, not when the store is built, so a test may
// set them after makeStore. queries records the searches that were started.
struct SearchStoreTest : FeatureTest {
  std::vector<std::string> queries;
  Duration latency{};
  std::optional<std::string> failure;

  // The fixture comes in as a plain pointer parameter, which the coroutine frame keeps, so the
  // fixture must outlive any running search. The stores are locals of the test bodies and are gone
  // before it.
  static Async<std::vector<std::string>> fakeSearch(SearchStoreTest* test, std::string query) {
    // Recorded before the wait, so a search that is cancelled during its latency still counts as
    // started.
    test->queries.push_back(query);
    // With zero latency the clock is not involved, and a test can receive the answer without
    // advancing time.
    if (test->latency > Duration::zero()) {
      auto wait = test->clock->sleep(test->latency);
      co_await std::move(wait);
    }
    // Checked after the wait, so a failure takes as long as an answer would. The exception reaches
    // taskResult in searchEffect and becomes the error of the SearchResponse.
    if (test->failure) {
      throw std::runtime_error(*test->failure);
    }
    co_return std::vector<std::string>{query + " result"};
  }

  TestStore<Search> makeStore(Search::State state = {}) {
    return testStore<Search>(std::move(state), [this](DependencyValues& deps) {
      deps.set<SearchClientKey>(std::bind_front(&SearchStoreTest::fakeSearch, this));
    });
  }

  static Search::State withRows(std::vector<std::string> ids) {
    Search::State state;
    for (auto& id : ids) {
      state.rows.append(Row::State{std::move(id)});
    }
    return state;
  }
};

// The keystrokes fall at 0, 100 and 200 ms. The first two waits would end at 120 and 220 ms but
// are replaced before that, and the last one ends at 320 ms.
TEST_F(SearchStoreTest, threeKeystrokes100msApartLeadToOneSearch) {
  auto store = makeStore();
  for (std::string text : {"a", "an", "ann"}) {
    store.send(Search::QueryChanged{text}, [&](auto& s) { s.query = text; });
    store.advance(100ms);
  }
  // The time is now 300 ms, still 20 ms short of the last wait.
  EXPECT_TRUE(queries.empty());
  store.advance(20ms);  // 120 ms after the last keystroke
  store.receive(Search::Perform{}, [](auto& s) { s.isSearching = true; });
  store.receive(Search::SearchResponse{std::vector<std::string>{"ann result"}}, [](auto& s) {
    s.isSearching = false;
    s.results = {"ann result"};
  });
  EXPECT_EQ(queries, std::vector<std::string>{"ann"});
}

TEST_F(SearchStoreTest, aFailedSearchArrivesAsAValueWithItsError) {
  failure = "offline";
  auto store = makeStore();
  store.send(Search::Perform{}, [](auto& s) { s.isSearching = true; });
  // Matches by case alone, without spelling out the error value; the closure still checks the text
  // that reaches the state.
  store.receive<Search::SearchResponse>([](auto& s) {
    s.isSearching = false;
    s.error = "offline";
  });
}

// The first search starts at 0 and would answer at 500 ms. The second replaces it at 300 ms and
// answers at 800 ms, well within the total of 1300 ms.
TEST_F(SearchStoreTest, cancelInFlightEndsTheEarlierSearchSoOnlyTheLastAnswers) {
  latency = 500ms;
  auto store = makeStore();
  store.send(Search::Perform{}, [](auto& s) { s.isSearching = true; });
  store.advance(300ms);
  // The binding writes the query directly and starts no debounce, so no extra Perform has to be
  // received.
  store.send(Search::Binding::set<&Search::State::query>("b"), [](auto& s) { s.query = "b"; });
  // There is no closure because isSearching is already true and the state does not change.
  store.send(Search::Perform{});
  store.advance(1s);  // the first would have answered at +500 ms
  store.receive(Search::SearchResponse{std::vector<std::string>{"b result"}}, [](auto& s) {
    s.isSearching = false;
    s.results = {"b result"};
  });
  // Both searches were started, the first with the query still empty, although only the second
  // answered.
  EXPECT_EQ(queries, (std::vector<std::string>{"", "b"}));
}

TEST_F(SearchStoreTest, cancellingDropsWhatTheEffectSendsAfterwards) {
  const struct {
    const char* name;
    std::function<void(TestStore<Search>&)> run;
  } cases[] = {
      {"a search under way",
       [this](TestStore<Search>& store) {
         latency = 500ms;
         store.send(Search::Perform{}, [](auto& s) { s.isSearching = true; });
         store.advance(100ms);
         // The query was empty from the start, so the flag is the only expected change.
         store.send(Search::ClearTapped{}, [](auto& s) { s.isSearching = false; });
         store.advance(1s);
       }},
      {"a debounce not yet fired",
       [](TestStore<Search>& store) {
         store.send(Search::QueryChanged{"a"}, [](auto& s) { s.query = "a"; });
         store.advance(100ms);
         // Clearing comes at 100 ms, before the wait ends at 120 ms, so Perform is never sent and
         // isSearching was never set.
         store.send(Search::ClearTapped{}, [](auto& s) { s.query.clear(); });
         store.advance(1s);
       }},
      {"a ticking loop",
       [](TestStore<Search>& store) {
         store.send(Search::StartTicking{});
         store.advance(2s);
         // Both ticks have already arrived by now, yet they are asserted one by one, each against
         // the state right after it.
         store.receive(Search::Tick{}, [](auto& s) { s.ticks = 1; });
         store.receive(Search::Tick{}, [](auto& s) { s.ticks = 2; });
         store.send(Search::StopTicking{});
         store.advance(5s);
       }},
  };
  // A fresh store per case makes the end-of-test checks run for that case alone, under its trace
  // name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto store = makeStore();
    c.run(store);
  }  // each finish: nothing received, nothing running
}

TEST_F(SearchStoreTest, mergedSendsAreProcessedWithinTheSameSend) {
  auto store = makeStore();
  store.send(Search::NoteTwice{});
  // state() already shows the result of both notes, while the receives below still step through
  // them one at a time.
  EXPECT_EQ(store.state().log, (std::vector<std::string>{"first", "second"}));
  store.receive(Search::Note{"first"}, [](auto& s) { s.log = {"first"}; });
  store.receive(Search::Note{"second"}, [](auto& s) { s.log = {"first", "second"}; });
}

// The slow body runs from 0 to 2 s and the fast one from 2 to 3 s. The checks fall at 1.5 s, where
// the log must be empty, then at 2 s and at 3 s.
TEST_F(SearchStoreTest, aConcatenatedEffectStartsWhenThePreviousOneHasEnded) {
  auto store = makeStore();
  store.send(Search::NoteInOrder{});
  store.advance(1500ms);  // alone, the fast one would have answered at +1 s
  EXPECT_TRUE(store.state().log.empty());
  store.advance(500ms);
  store.receive(Search::Note{"slow"}, [](auto& s) { s.log = {"slow"}; });
  store.advance(1s);
  store.receive(Search::Note{"fast"}, [](auto& s) { s.log = {"slow", "fast"}; });
}

TEST_F(SearchStoreTest, theChildRunsBeforeTheParentAndItsEffectsComeBackInItsCase) {
  auto store = makeStore();
  // The log line proves the order: had the parent reduced first, it would have written count 0.
  store.send(Search::Pinned{Row::Incremented{}}, [](auto& s) {
    s.pinned.count = 1;
    s.log = {"parent saw pinned count 1"};
  });
  // The tap leaves the count at 1, so the parent logs the same line again.
  store.send(Search::Pinned{Row::Tapped{}}, [](auto& s) {
    s.pinned.pending = true;
    s.log.push_back("parent saw pinned count 1");
  });
  store.advance(1s);
  // The row's own effect sends a plain Incremented, and it arrives here wrapped in Pinned.
  store.receive(Search::Pinned{Row::Incremented{}}, [](auto& s) {
    s.pinned = {"pinned", 2, false};
    s.log.push_back("parent saw pinned count 2");
  });
}

TEST_F(SearchStoreTest, anOptionalChildRunsOnlyWhilePresent) {
  auto store = makeStore();
  // With no closure the state must stay unchanged, and the 2 s that follow would bring out an
  // increment had one been started.
  store.send(Search::Detail{Row::Tapped{}});  // absent: dropped, nothing starts
  store.advance(2s);

  Search::State detailShown;
  detailShown.detail = Row::State{"d"};
  auto withDetail = makeStore(detailShown);
  withDetail.send(Search::Detail{Row::Tapped{}}, [](auto& s) { present(s.detail ? &*s.detail : nullptr).pending = true; });
  withDetail.advance(1s);
  withDetail.receive(Search::Detail{Row::Incremented{}}, [](auto& s) { s.detail = Row::State{"d", 1, false}; });
}

// All the rows use the same CancelID::delay, so only their place in the parent keeps them apart.
// r1 and the pinned row are tapped at 0; r2 is tapped and cancelled at 500 ms, and that cancel
// must not stop the other two, which increment at 1 s.
TEST_F(SearchStoreTest, rowsKeepTheirOwnCancelIdsApartFromEachOtherAndFromThePinnedRow) {
  auto store = makeStore(withRows({"r1", "r2"}));
  store.send(Search::Row{"r1", Row::Tapped{}}, [](auto& s) { present(s.rows.findMutable("r1")).pending = true; });
  store.send(Search::Pinned{Row::Tapped{}}, [](auto& s) {
    s.pinned.pending = true;
    s.log = {"parent saw pinned count 0"};
  });
  store.advance(500ms);
  store.send(Search::Row{"r2", Row::Tapped{}}, [](auto& s) { present(s.rows.findMutable("r2")).pending = true; });
  store.send(Search::Row{"r2", Row::CancelTapped{}}, [](auto& s) { present(s.rows.findMutable("r2")).pending = false; });
  store.send(Search::Row{"r9", Row::Tapped{}});  // no such row: dropped
  store.advance(500ms);
  store.receive(Search::Row{"r1", Row::Incremented{}}, [](auto& s) { present(s.rows.findMutable("r1")) = {"r1", 1, false}; });
  store.receive(Search::Pinned{Row::Incremented{}}, [](auto& s) {
    s.pinned = {"pinned", 1, false};
    s.log.push_back("parent saw pinned count 1");
  });
  // Passes 1.5 s, when the increment of r2 would have come had its cancel not worked.
  store.advance(2s);
}

// A feature whose reducer writes down every action it processes into a journal the test keeps.
struct JournalFeature {
  struct State {
    // Held by pointer so that the test can read the journal after the store is gone. Equality
    // compares the pointers, so states sharing one journal are equal whatever has been written to
    // it.
    std::shared_ptr<std::vector<std::string>> journal;
    bool operator==(const State&) const = default;
  };
  using Start = Tag<"start">;
  using Done = Tag<"done">;
  using Action = std::variant<Start, Done>;
  using Effect = Platform::Effect<Action>;

  // The flag is set after the awaited send, so it turns true only if that send returns normally,
  // even when the store no longer exists.
  static Async<void> finishLater(Send<Action> send, ClockRef clock, std::shared_ptr<bool> bodyEnded) {
    auto wait = clock->sleep(1s);
    co_await std::move(wait);
    auto sent = send(Done{});
    co_await std::move(sent);
    *bodyEnded = true;
  }

  Dependency<ContinuousClockKey> clock;
  // Copies of the feature share this one flag, which lets the test keep hold of it when a copy
  // goes into the store.
  std::shared_ptr<bool> bodyEnded = std::make_shared<bool>(false);
  Effect reduce(State& state, const Action& action) const {
    state.journal->push_back(std::string(Cases<Action>::nameOf(action)));
    if (std::holds_alternative<Start>(action)) {
      return Effect::run(finishLater, clock(), bodyEnded);
    }
    return {};
  }
};

// In both cases the body runs to its end at 1 s. Only the kept store still reduces Done, so the
// journal reads start, done with it and just start without it.
TEST(Store, aDestroyedStoreLetsItsEffectsFinishAndDropsWhatTheySend) {
  const struct {
    bool keepStore;
    std::vector<std::string> journal;
  } cases[] = {{true, {"start", "done"}}, {false, {"start"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keepStore);
    TestMainLoop loop;
    auto clock = std::make_shared<TestClock>();
    auto journal = std::make_shared<std::vector<std::string>>();
    JournalFeature feature;
    const auto bodyEnded = feature.bodyEnded;
    // The test clock is provided only while the store is being built, but the later send still has
    // to use it, because advancing that clock is what ends the body.
    std::optional<Store<JournalFeature>> store = withDependencies(
        [&](DependencyValues& deps) { deps.set<ContinuousClockKey>(clock); },
        [&] { return makeStore<JournalFeature>({journal}, feature); });
    store->send(JournalFeature::Start{});
    if (!c.keepStore) {
      store.reset();
    }
    loop.advance(*clock, 1s);
    EXPECT_TRUE(*bodyEnded);
    EXPECT_EQ(*journal, c.journal);
  }
}

// Two observers watch different parts of one store. Two notes take the log size to 1 and then 2,
// giving two calls, while the query never changes and its observer stays silent.
TEST(Store, observersSeeOnlyChangesOfTheirProjectionWithTheSendsAnimation) {
  TestMainLoop loop;
  auto store = makeStore<SearchFeature>({});
  std::vector<std::size_t> sizes;
  std::vector<std::optional<Animation>> animations;
  auto logSize = store.observe([](const Search::State& s) { return s.log.size(); },
                               [&](std::size_t size, const std::optional<Animation>& animation) {
                                 sizes.push_back(size);
                                 animations.push_back(animation);
                               });
  int queryChanges = 0;
  auto query = store.observe([](const Search::State& s) { return s.query; }, [&](const std::string&) { ++queryChanges; });

  const auto spring = Animation::spring(0.5, 1.0, 0);
  store.send(Search::Note{"a"}, spring);
  store.send(Search::Binding::set<&Search::State::ticks>(3));  // the log is unchanged: no call
  store.send(Search::Note{"b"});
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 2}));
  // The second note was sent without an animation, so its observer call carries none, not the
  // spring of the earlier send.
  EXPECT_EQ(animations, (std::vector<std::optional<Animation>>{spring, std::nullopt}));
  EXPECT_EQ(queryChanges, 0);

  // After this the third note makes the log size 3, but sizes keeps its two entries.
  logSize.cancel();
  store.send(Search::Note{"c"});
  EXPECT_EQ(sizes.size(), 2u);
}

TEST(Store, scopedStoresReadTheirChildAndSendThroughItsCase) {
  TestMainLoop loop;
  Search::State state;
  state.rows.append(Row::State{"r1"});
  auto store = makeStore<SearchFeature>(std::move(state));
  auto pinned = store.scope<&Search::State::pinned, &Search::Pinned::action>();
  // The action goes through the parent's reducer as a Pinned, which is why the parent's log gains
  // a line.
  pinned.send(Row::Incremented{});
  EXPECT_EQ(pinned.state().count, 1);
  EXPECT_EQ(store.state().log, std::vector<std::string>{"parent saw pinned count 1"});

  // An absent optional child and an unknown row id both give an empty result, not a store without
  // state behind it.
  EXPECT_FALSE((store.scopeIf<&Search::State::detail, &Search::Detail::action>()).has_value());
  EXPECT_FALSE((store.scopeEach<&Search::State::rows, &Search::Row::id, &Search::Row::action>("r9")).has_value());
  auto row = store.scopeEach<&Search::State::rows, &Search::Row::id, &Search::Row::action>("r1");
  // A fatal assertion, because the lines below dereference row.
  ASSERT_TRUE(row.has_value());
  row->send(Row::Incremented{});
  EXPECT_EQ(row->state().count, 1);
  EXPECT_EQ(present(store.state().rows.find("r1")).count, 1);
}

}  // namespace
}  // namespace Platform::Tests
