// The cost of the feature framework's two hot paths: making a store per visible row (and dropping
// it on re-render), and sending an action through a scoped child.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "bench/BenchHome.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Feature/Composition.hpp"
#include "platform/Feature/Feature.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedKey.hpp"

namespace {

namespace Keys {
// Each SharedRowFeature state opens both of these keys in its member initialisers, so making
// 10,000 rows means making 20,000 `Shared` values over the same two keys.
inline constexpr auto selectedTask = Platform::SharedKey<std::optional<std::string>>::inMemory("benchSelectedTask");
inline constexpr auto highlighted = Platform::SharedKey<std::vector<std::string>>::inMemory("benchHighlighted");
}  // namespace Keys

// A row: a few values, like a task row's.
struct RowFeature {
  struct State {
    // The benchmarks fill this state by position, as in `{"T1", "Buy milk", false, 0}`, so the
    // order id, title, done, taps has to stay in step with them.
    std::string id;
    std::string title;
    bool done = false;
    int taps = 0;
    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, id, title, done, taps)
  };
  using Tapped = Platform::Tag<"tapped">;
  struct Renamed {
    std::string title;
  };
  using Action = std::variant<Tapped, Renamed>;
  Platform::Effect<Action> reduce(State& state, const Action& action) const {
    if (const auto* renamed = std::get_if<Renamed>(&action)) {
      state.title = renamed->title;
    } else {
      // This branch takes whatever is not Renamed. Today that is Tapped alone; a third action
      // would count as a tap until it gets a case of its own.
      ++state.taps;
      // Flipping the value makes each tap a real change of state: false, true, false and so on.
      // The observed benchmark relies on it.
      state.done = !state.done;
    }
    return {};
  }
};

// The same row holding two shared keys, as rows that take part in selection and highlighting do.
struct SharedRowFeature {
  struct State {
    std::string id;
    bool done = false;
    Platform::Shared<std::optional<std::string>> selectedTask{Keys::selectedTask};
    Platform::Shared<std::vector<std::string>> highlighted{Keys::highlighted};
    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, id, done, selectedTask, highlighted)
  };
  using Tapped = Platform::Tag<"tapped">;
  using Action = std::variant<Tapped>;
  Platform::Effect<Action> reduce(State& state, const Action&) const {
    state.done = !state.done;
    return {};
  }
};

// The smallest parent that can hold a scoped child. A tap on the row travels as a RowAction around
// the row's own action; the scope in `children` unwraps it for RowFeature, and this feature's
// `reduce` counts it in `seen`. One send therefore runs two reducers.
struct ListFeature {
  struct State {
    RowFeature::State row;
    int seen = 0;
    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, row, seen)
  };
  struct RowAction {
    RowFeature::Action action;
  };
  using Action = std::variant<RowAction>;
  static auto children() { return Platform::steps(Platform::scope<&State::row, &RowAction::action>(RowFeature{})); }
  Platform::Effect<Action> reduce(State& state, const Action&) const {
    ++state.seen;
    return {};
  }
};

// The benchmark names and the per-item counters state these two amounts, so a change here has to
// be carried into the names 10k and 100k.
constexpr std::size_t storesPerRound = 10'000;
constexpr std::size_t actionsPerRound = 100'000;

// F appears in no parameter and must be given by the caller, while MakeState is deduced.
// `makeState` receives the index of the store and returns a state of F; its cost, such as building
// the id string, lies inside the timed loop.
template <class F, class MakeState>
void createAndDestroy(benchmark::State& state, MakeState makeState) {
  // Declared before the vector, the loop is destroyed after it, so a main actor exists for as long
  // as a store does.
  Platform::TestMainLoop loop;  // the main actor, on this thread
  std::vector<Platform::Store<F>> stores;
  // Reserving here and emptying with `clear`, which keeps the capacity, means that the vector
  // never grows while the clock runs.
  stores.reserve(storesPerRound);
  for (auto _ : state) {
    for (std::size_t i = 0; i < storesPerRound; ++i) {
      stores.push_back(Platform::makeStore<F>(makeState(i)));
    }
    benchmark::DoNotOptimize(stores.data());
    // Dropping the stores belongs to the measurement, so `per_store` is the price of making and
    // destroying one.
    stores.clear();
  }
  // The rate multiplies by the iterations and divides by the time, and the inversion turns it into
  // seconds per store: 10,000 stores in 5 ms are 2,000,000 per second, shown as 0.5 µs.
  state.counters["per_store"] =
      benchmark::Counter(static_cast<double>(storesPerRound), benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}

void BM_CreateAndDestroy10kStores(benchmark::State& state) {
  createAndDestroy<RowFeature>(state, [](std::size_t i) {
    return RowFeature::State{"T" + std::to_string(i), "Buy milk", false, 0};
  });
}
BENCHMARK(BM_CreateAndDestroy10kStores)->Unit(benchmark::kMillisecond);

void BM_CreateAndDestroy10kStoresWithSharedFields(benchmark::State& state) {
  createAndDestroy<SharedRowFeature>(state, [](std::size_t i) {
    SharedRowFeature::State row;
    row.id = "T" + std::to_string(i);
    return row;
  });
}
BENCHMARK(BM_CreateAndDestroy10kStoresWithSharedFields)->Unit(benchmark::kMillisecond);

void BM_Send100kActionsThroughAScopedChild(benchmark::State& state) {
  Platform::TestMainLoop loop;
  auto store = Platform::makeStore<ListFeature>(ListFeature::State{{"T1", "Buy milk", false, 0}, 0});
  // The scoped store is made once, before the timed loop, so that the figure holds the sending and
  // not the scoping.
  auto row = store.scope<&ListFeature::State::row, &ListFeature::RowAction::action>();
  for (auto _ : state) {
    for (std::size_t i = 0; i < actionsPerRound; ++i) {
      row.send(RowFeature::Tapped{});
    }
    benchmark::DoNotOptimize(store.state().seen);
  }
  state.counters["per_action"] =
      benchmark::Counter(static_cast<double>(actionsPerRound), benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
}
BENCHMARK(BM_Send100kActionsThroughAScopedChild)->Unit(benchmark::kMillisecond);

// The same with a view observing the row's title: publication and projection on every action.
void BM_Send100kActionsThroughAnObservedScopedChild(benchmark::State& state) {
  Platform::TestMainLoop loop;
  auto store = Platform::makeStore<ListFeature>(ListFeature::State{{"T1", "Buy milk", false, 0}, 0});
  auto row = store.scope<&ListFeature::State::row, &ListFeature::RowAction::action>();
  int changes = 0;
  // The observed value is `done`, which each tap flips, so no two consecutive actions leave it
  // equal. Observing a field that taps leave alone, such as `title`, would measure a projection
  // without a change. `changes` is captured by reference and is declared first, so it outlives the
  // observation.
  auto watch = row.observe([](const RowFeature::State& s) { return s.done; }, [&](bool) { ++changes; });
  for (auto _ : state) {
    for (std::size_t i = 0; i < actionsPerRound; ++i) {
      row.send(RowFeature::Tapped{});
    }
    benchmark::DoNotOptimize(changes);
  }
  state.counters["per_action"] =
      benchmark::Counter(static_cast<double>(actionsPerRound), benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
}
BENCHMARK(BM_Send100kActionsThroughAnObservedScopedChild)->Unit(benchmark::kMillisecond);

}  // namespace

VORNA_BENCH_MAIN();
