/*
 * Checks how a ViewHost turns state changes into renders, change hooks and tasks. A send reduces
 * the counter's state, and the host's callbacks run when the harness flushes the main loop, so the
 * tests send, flush and then read what the callbacks recorded. CounterView records renders and
 * change hooks for the first tests; the later ones bind a host directly to a store or a shared
 * key. The animation travels beside the value, in the Transaction.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include <string>
#include <variant>
#include <vector>

#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedKey.hpp"
#include "platform/Tests/UI/TestHarness.hpp"
#include "platform/UI/ViewHost.hpp"

using Platform::Animation;
using namespace Platform::UI;
using Platform::UI::Testing::harness;

namespace {

struct CounterFeature {
  struct State {
    int count = 0;
    std::string title;
    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, count, title)
  };
  using Increment = Platform::Tag<"increment">;
  struct Rename {
    std::string title;
    VORNA_FIELDS(Rename, title)
  };
  using Action = std::variant<Increment, Rename>;
  using Effect = Platform::Effect<Action>;
  // Changes the state in place and returns an empty effect, so no action starts further work.
  Effect reduce(State& state, const Action& action) const {
    if (std::holds_alternative<Increment>(action)) {
      ++state.count;
    } else {
      // Relies on Action having two alternatives: with a third, std::get would throw
      // std::bad_variant_access for it.
      state.title = std::get<Rename>(action).title;
    }
    return {};
  }
};

// One call of a binding; an empty animation means the change was applied without one.
struct Rendered {
  int value;
  std::optional<Animation> animation;
};

// A view with one binding on the count and one on the title.
class CounterView final : public QWidget {
 public:
  explicit CounterView(Platform::Store<CounterFeature> store) {
    // The store goes in first because bind renders its current value at once, before any flush.
    store_.replace(std::move(store), Transaction::none());
    host_.bind(store_, [](const CounterFeature::State& s) { return s.count; },
               [this](int count, const Transaction& tx) { counts.push_back({count, tx.animation}); });
    // Unlike bind, onChange makes no call for the value it finds at this point.
    host_.onChange(store_, [](const CounterFeature::State& s) { return s.title; },
                   [this](const std::string& old, const std::string& now, const Transaction&) {
                     titles.push_back(old + "->" + now);
                   });
  }
  void setStore(Platform::Store<CounterFeature> s, const Transaction& tx) { store_.replace(std::move(s), tx); }
  std::vector<Rendered> counts;
  std::vector<std::string> titles;

 private:
  StoreRef<CounterFeature> store_;
  // Declared last and so destroyed first, before the store reference and the vectors its callbacks
  // use.
  ViewHost host_{*this};
};

}  // namespace

TEST(ViewHost, RendersOncePerTurnWithTheLastChangeAndItsAnimation) {
  auto store = Platform::makeStore<CounterFeature>({});
  CounterView view(store);
  ASSERT_EQ(view.counts.size(), 1u);  // the initial render, without an animation
  EXPECT_FALSE(view.counts[0].animation);

  store.send(CounterFeature::Rename{"a"});  // the count is unchanged: no render of it
  harness().flush();
  EXPECT_EQ(view.counts.size(), 1u);

  store.send(CounterFeature::Increment{});
  // The first of the two sends has no animation, so the one recorded must come from this one.
  store.send(CounterFeature::Increment{}, Animation::spring(0.3, 1, 0));
  harness().flush();
  ASSERT_EQ(view.counts.size(), 2u);  // two changes in one turn: one render of the last
  EXPECT_EQ(view.counts[1].value, 2);
  EXPECT_EQ(view.counts[1].animation, Animation::spring(0.3, 1, 0));
}

TEST(ViewHost, ChangeHooksSkipTheInitialValueAndSeeOldAndNew) {
  auto store = Platform::makeStore<CounterFeature>({.count = 0, .title = "start"});
  CounterView view(store);
  EXPECT_TRUE(view.titles.empty());
  store.send(CounterFeature::Rename{"next"});
  harness().flush();
  EXPECT_EQ(view.titles, std::vector<std::string>{"start->next"});
}

TEST(ViewHost, AReplacedStoreRendersItsStateAndTheOldOneIsNoLongerObserved) {
  auto first = Platform::makeStore<CounterFeature>({});
  CounterView view(first);
  auto second = Platform::makeStore<CounterFeature>({.count = 7, .title = {}});
  // The count goes from 0 to 7 without a send: the render takes the transaction handed to replace.
  view.setStore(second, Transaction{Animation::easeOut(0.2)});
  harness().flush();
  ASSERT_EQ(view.counts.size(), 2u);
  EXPECT_EQ(view.counts[1].value, 7);
  EXPECT_EQ(view.counts[1].animation, Animation::easeOut(0.2));
  // Raises the old store's count to 1, which would add a third render if the binding still
  // followed it.
  first.send(CounterFeature::Increment{});
  harness().flush();
  EXPECT_EQ(view.counts.size(), 2u);
}

TEST(ViewHost, ImplicitAnimationOverridesTheTransactionOfTheViewsRenders) {
  auto store = Platform::makeStore<CounterFeature>({});
  QWidget view;
  std::vector<std::optional<Animation>> seen;
  {
    ViewHost host(view);
    host.animateChanges(store, [](const CounterFeature::State& s) { return s.title; }, Animation::linear(1));
    // Binds the whole state, so both sends cause a render and just their transactions differ.
    host.bind(store, [](const CounterFeature::State& s) { return s; },
              [&](const CounterFeature::State&, const Transaction& tx) { seen.push_back(tx.animation); });
    store.send(CounterFeature::Increment{});  // the title is unchanged: the send's transaction
    harness().flush();
    store.send(CounterFeature::Rename{"x"});  // the title changed: the implicit animation
    harness().flush();
  }
  // The initial render, the increment and the rename.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_FALSE(seen[1]);
  EXPECT_EQ(seen[2], Animation::linear(1));
}

TEST(ViewHost, SharedKeyWritesInsideWithAnimationCarryIt) {
  static constexpr auto key = Platform::SharedKey<int>::inMemory("uiTestCounter");
  Platform::Shared shared{key};
  QWidget view;
  std::vector<std::optional<Animation>> seen;
  ViewHost host(view);
  host.bind(shared, [](int v) { return v; }, [&](int, const Transaction& tx) { seen.push_back(tx.animation); });
  // The write itself names no animation; it is picked up from the surrounding withAnimation.
  withAnimation(Animation::easeIn(0.1), [&] { shared.set(5); });
  // The write may need more than one turn to arrive. The loop stops at the second render, and
  // after five turns a missing one fails the assertion instead of hanging the test.
  for (int i = 0; i < 5 && seen.size() < 2; ++i) harness().flush();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], Animation::easeIn(0.1));
}

namespace {
struct TaskLog {
  std::vector<int> started;
  int ended = 0;
};
// The parameters are taken by value, so the coroutine's frame keeps the clock and the log alive
// for as long as the task is suspended.
Platform::Async<void> waitForever(std::shared_ptr<Platform::TestClock> clock, std::shared_ptr<TaskLog> log, int id) {
  log->started.push_back(id);
  // The destructor counts the end of the task however it comes about, cancellation included. The
  // test does not advance the clock, so the ends it counts are not from the sleep running out.
  struct End {
    TaskLog& log;
    ~End() { ++log.ended; }
  } end{*log};
  co_await clock->sleep(std::chrono::hours(1));
}
}  // namespace

TEST(ViewHost, TasksStartOnAppearRestartOnIdChangeAndAreCancelledOnDisappear) {
  auto clock = std::make_shared<Platform::TestClock>();
  auto log = std::make_shared<TaskLog>();
  auto store = Platform::makeStore<CounterFeature>({});
  QWidget window;
  auto* view = new QWidget(&window);
  ViewHost host(*view);
  // The count is the task's id: 0 at first, 1 after the increment.
  host.task(store, [](const CounterFeature::State& s) { return s.count; },
            [clock, log](int id) { return waitForever(clock, log, id); });
  harness().flush();
  EXPECT_TRUE(log->started.empty());  // not shown yet

  harness().show(window, {100, 100});
  harness().flush();
  EXPECT_EQ(log->started, std::vector<int>{0});

  store.send(CounterFeature::Increment{});
  // Two turns leave room for the change to arrive, the old task to end and the new one to start.
  harness().flush();
  harness().flush();
  EXPECT_EQ(log->started, (std::vector<int>{0, 1}));
  EXPECT_EQ(log->ended, 1);  // the task of the old id was cancelled

  // Hiding the view alone is enough, although its window stays open: the end of task 1 takes the
  // count from 1 to 2.
  view->hide();
  harness().flush();
  EXPECT_EQ(log->ended, 2);
  EXPECT_FALSE(host.appeared());
}
