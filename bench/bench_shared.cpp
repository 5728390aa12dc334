// Copying state that holds an identified array, and reading a shared key's value from a thread
// other than its writer's, at 1,000 and 50,000 elements: both must cost the same at either size,
// since copies share storage. Then what a write costs when a reader still holds the old storage
// (a copy of the few nodes on the written record's path, a few microseconds at either size) and
// when nobody does (in place), a move through the middle under a reader, and reading every record
// or looking records up by id, each beside the same work on a plain vector.

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "bench/BenchGoal.hpp"
#include "bench/BenchHome.hpp"
#include "bench/RecordingReporter.hpp"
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
// only the path to that task.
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

// A record moved to the middle and back while a reader holds the array: the index logs the moves
// of the later positions and settles them now and then, so this is an amortised figure.
void insertAndRemoveInTheMiddleWhileASnapshotIsHeld(benchmark::State& state) {
  IdentifiedArray<Task> tasks = makeTasks(static_cast<std::size_t>(state.range(0)));
  Task moving = tasks.at(7);
  moving.id = "moving";
  const std::size_t middle = tasks.size() / 2;
  for (auto _ : state) {
    const IdentifiedArray<Task> held = tasks;
    tasks.insert(moving, middle);
    tasks.removeAt(middle);
    benchmark::DoNotOptimize(held);
  }
}
BENCHMARK(insertAndRemoveInTheMiddleWhileASnapshotIsHeld)->Arg(1'000)->Arg(50'000);

// Reading every record, against the same records in a plain vector.
void iterateAll(benchmark::State& state) {
  const IdentifiedArray<Task> tasks = makeTasks(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    long sum = 0;
    for (const Task& task : tasks) sum += task.index;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(iterateAll)->Arg(1'000)->Arg(50'000);

void iterateAllOfAVector(benchmark::State& state) {
  const IdentifiedArray<Task> source = makeTasks(static_cast<std::size_t>(state.range(0)));
  const std::vector<Task> tasks(source.begin(), source.end());
  for (auto _ : state) {
    long sum = 0;
    for (const Task& task : tasks) sum += task.index;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(iterateAllOfAVector)->Arg(1'000)->Arg(50'000);

// 1,000 lookups by id spread over the array, against a hash map of positions into a vector.
std::vector<std::string> spreadIDs(std::size_t count) {
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < 1'000; ++i) ids.push_back("task-" + std::to_string((i * 7'919) % count));
  return ids;
}

void findByID(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const IdentifiedArray<Task> tasks = makeTasks(count);
  const auto ids = spreadIDs(count);
  for (auto _ : state) {
    long sum = 0;
    for (const auto& id : ids) sum += tasks.find(id)->index;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(findByID)->Arg(1'000)->Arg(50'000);

void findByIDInAHashMapAndVector(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const IdentifiedArray<Task> source = makeTasks(count);
  const std::vector<Task> tasks(source.begin(), source.end());
  std::unordered_map<std::string, std::size_t> positions;
  for (std::size_t i = 0; i < tasks.size(); ++i) positions.emplace(tasks[i].id, i);
  const auto ids = spreadIDs(count);
  for (auto _ : state) {
    long sum = 0;
    for (const auto& id : ids) sum += tasks[positions.find(id)->second].index;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(findByIDInAHashMapAndVector)->Arg(1'000)->Arg(50'000);

}  // namespace

// A copy and a read from another thread cost the same at both sizes (within 1.5 times); a write
// under a held snapshot at 50,000 elements costs at most 5 us.
int main(int argc, char** argv) {
  const VornaBench::TemporaryHome home;
  VornaBench::RecordingReporter reporter;
  if (!VornaBench::runBenchmarks(argc, argv, reporter)) return 1;
  if (const auto ratio = reporter.ratio("copyState/50000", "copyState/1000")) {
    VornaBench::reportGoal("copy-state-50k-vs-1k", *ratio, "x", 1.5);
  }
  if (const auto ratio = reporter.ratio("readSharedSnapshotFromAnotherThread/50000", "readSharedSnapshotFromAnotherThread/1000")) {
    VornaBench::reportGoal("read-shared-snapshot-50k-vs-1k", *ratio, "x", 1.5);
  }
  if (const auto ms = reporter.milliseconds("upsertWhileASnapshotIsHeld/50000")) {
    VornaBench::reportGoal("write-under-snapshot-50k", *ms * 1000, "us", 5);
  }
  benchmark::Shutdown();
  return 0;
}
