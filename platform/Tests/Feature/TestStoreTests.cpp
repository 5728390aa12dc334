/*
 * Tests the test store itself by making one deliberate mistake at a time and matching the failure
 * it reports. EXPECT_NONFATAL_FAILURE demands exactly one failure containing the given text, so an
 * extra report breaks a test just as a missing one does. The stores live inside the checked block,
 * so what they report on destruction is caught as well.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/Concurrency/Asio.hpp"
#include "platform/Feature/TestStore.hpp"
#include "platform/Tests/Feature/ExampleFeatures.hpp"

using namespace std::chrono_literals;

namespace Platform::Tests {
namespace {

using Search = SearchFeature;

// NoteTwice yields two notes and only the first is received, so the leftover is reported when the
// store goes out of scope.
TEST(TestStore, failsOnAReceivedActionNobodyAsserted) {
  EXPECT_NONFATAL_FAILURE(
      {
        TestStore<Search> store(Search::State{});
        store.send(Search::NoteTwice{});
        store.receive(Search::Note{"first"}, [](auto& s) { s.log = {"first"}; });
      },
      "1 received action(s) were not asserted:\n    note(\"second\")");
}

TEST(TestStore, failsOnAReceivedActionOtherThanTheExpectedOne) {
  EXPECT_NONFATAL_FAILURE(
      {
        TestStore<Search> store(Search::State{});
        store.send(Search::NoteTwice{});
        store.receive(Search::Note{"second"}, [](auto& s) { s.log = {"first"}; });
        store.receive(Search::Note{"second"}, [](auto& s) { s.log = {"first", "second"}; });
      },
      "received note(\"first\") instead of note(\"second\")");
}

TEST(TestStore, failsOnAStateOtherThanTheExpectedOneWithAFieldDiff) {
  EXPECT_NONFATAL_FAILURE(
      {
        TestStore<Search> store(Search::State{});
        store.send(Search::Binding::set<&Search::State::pinned, &RowFeature::State::count>(2), [](auto& s) {
          s.pinned.count = 3;
        });
      },
      "the state after binding(pinned.count = 2) differs from the expectation:\n"
      "    pinned.count  expected 3,  actual 2");
}

TEST(TestStore, failsOnAnEffectStillRunningAtTheEndNamingItsAction) {
  const struct {
    Search::Action action;
    const char* report;
  } cases[] = {
      {Search::StartTicking{}, "effects are still running at the end of the test:\n    an effect of startTicking\n"},
      {Search::QueryChanged{"a"},
       "effects are still running at the end of the test:\n    an effect of queryChanged(\"a\"), sleeping until +0.120 s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    EXPECT_NONFATAL_FAILURE(
        {
          TestStore<Search> store(Search::State{});
          store.send(c.action, [&](auto& s) {
            // Only QueryChanged alters the state; for StartTicking the closure must leave the
            // expectation untouched.
            if (const auto* query = std::get_if<Search::QueryChanged>(&c.action)) {
              s.query = query->text;
            }
          });
        },
        c.report);
  }
}

// A Note returns an empty effect, so nothing is left that could still send the expected action.
TEST(TestStore, failsWhenAnExpectedActionNeverArrives) {
  EXPECT_NONFATAL_FAILURE(
      {
        TestStore<Search> store(Search::State{});
        store.send(Search::Note{"a"}, [](auto& s) { s.log = {"a"}; });
        store.receive(Search::Perform{});
      },
      "expected to receive perform, but nothing arrived and no effect is running");
}

// The search also leaves isSearching set with no answer, yet the missing client must be the only
// failure reported.
TEST(TestStore, aDependencyTheTestDidNotProvideFailsTheTestOnce) {
  EXPECT_NONFATAL_FAILURE(
      {
        TestStore<Search> store(Search::State{});
        store.send(Search::Perform{}, [](auto& s) { s.isSearching = true; });
      },
      "Unimplemented: override DependencyValues.searchClient in tests.");
}

// An effect body that throws something else than a cancellation fails the test with its action.
struct ThrowingFeature {
  struct State {
    bool operator==(const State&) const = default;
  };
  using Go = Tag<"go">;
  using Action = std::variant<Go>;
  static Async<void> explode(Send<Action>) {
    throw std::runtime_error("disk full");
    // Never reached, but its presence makes the function a coroutine, so the exception is raised
    // inside the effect body and does not escape from the call to explode.
    co_return;
  }
  Effect<Action> reduce(State&, const Action&) const { return Effect<Action>::run(explode); }
};

TEST(TestStore, failsOnAnEffectThatThrows) {
  EXPECT_NONFATAL_FAILURE(
      {
        TestStore<ThrowingFeature> store(ThrowingFeature::State{});
        store.send(ThrowingFeature::Go{});
        store.runUntilIdle();
      },
      "an effect started by go failed: disk full");
}

}  // namespace
}  // namespace Platform::Tests
