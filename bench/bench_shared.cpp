// Copying state that holds an identified array, and reading a shared key's value from a thread
// other than its writer's, at 1,000 and 50,000 elements: both must cost the same at either size,
// since copies share storage. The last two measure what a write costs when a reader still holds
// the old storage (a full copy, growing with the size) and when nobody does (in place).

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Base/Date.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace {

using Platform::IdentifiedArray;

// About the size of a task record.
struct Task {
  std::string id;
  std::string title;
  std::string notes;
  std::string projectID;
  int index = 0;
  bool done = false;
  Platform::Date creationDate;
  std::optional<Platform::Date> deadline;
  std::vector<std::string> tagIDs;
  bool operator==(const Task&) const = default;
};

IdentifiedArray<Task> makeTasks(std::size_t count) {
  std::vector<Task> tasks;
  tasks.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    tasks.push_back(Task{"task-" + std::to_string(i), "A task with a title of ordinary length",
                         "Some notes about it that run on for a while.", "project-" + std::to_string(i % 50),
                         static_cast<int>(i), i % 3 == 0, Platform::Date(7.0e8 + static_cast<double>(i)),
                         std::nullopt, {"tag-1", "tag-2"}});
  }
  return IdentifiedArray<Task>(std::move(tasks));
}

// A screen's state: a few fields and the collection it lists.
struct ListState {
  std::string query = "plan";
  bool showCompleted = false;
  std::optional<std::string> selectedID = "task-3";
  IdentifiedArray<Task> tasks;
  bool operator==(const ListState&) const = default;
};

constexpr auto allTasks = Platform::SharedKey<IdentifiedArray<Task>>::inMemory("benchAllTasks");

void copyState(benchmark::State& state) {
  ListState original;
  original.tasks = makeTasks(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    ListState copy = original;
    benchmark::DoNotOptimize(copy);
  }
  state.SetLabel("elements: " + std::to_string(state.range(0)));
}
BENCHMARK(copyState)->Arg(1'000)->Arg(50'000);

void readSharedSnapshotFromAnotherThread(benchmark::State& state) {
  Platform::SharedTesting::resetAllKeys();
  // The key is filled by a writer thread; the benchmark's thread only reads.
  std::thread writer([count = static_cast<std::size_t>(state.range(0))] {
    Platform::Shared tasks{allTasks};
    tasks.set(makeTasks(count));
  });
  writer.join();
  const Platform::Shared tasks{allTasks};
  for (auto _ : state) {
    IdentifiedArray<Task> snapshot = tasks.value();
    benchmark::DoNotOptimize(snapshot);
  }
  state.SetLabel("elements: " + std::to_string(tasks.value().size()));
}
BENCHMARK(readSharedSnapshotFromAnotherThread)->Arg(1'000)->Arg(50'000);

// One task replaced in a key while a reader still holds the previous snapshot: the write copies
// the whole storage.
void upsertWhileASnapshotIsHeld(benchmark::State& state) {
  Platform::SharedTesting::resetAllKeys();
  Platform::Shared tasks{allTasks};
  tasks.set(makeTasks(static_cast<std::size_t>(state.range(0))));
  Task changed = tasks.value().at(7);
  int round = 0;
  for (auto _ : state) {
    const IdentifiedArray<Task> held = tasks.value();
    changed.index = ++round;
    tasks.upsert(changed);
    benchmark::DoNotOptimize(held);
  }
}
BENCHMARK(upsertWhileASnapshotIsHeld)->Arg(1'000)->Arg(50'000);

// The same write with no snapshot held: in place.
void upsertWithNoSnapshotHeld(benchmark::State& state) {
  Platform::SharedTesting::resetAllKeys();
  Platform::Shared tasks{allTasks};
  tasks.set(makeTasks(static_cast<std::size_t>(state.range(0))));
  Task changed = tasks.value().at(7);
  int round = 0;
  for (auto _ : state) {
    changed.index = ++round;
    tasks.upsert(changed);
  }
}
BENCHMARK(upsertWithNoSnapshotHeld)->Arg(1'000)->Arg(50'000);

}  // namespace

BENCHMARK_MAIN();
