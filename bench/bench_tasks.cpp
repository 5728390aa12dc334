// The task store's operations over a workspace of N tasks, in an in-memory store: adding,
// updating, completing and moving 1,000 tasks, and one integrity pass over all of them. The
// workspace keeps every limit at every size: 200 projects in 5 areas, the tasks spread evenly (250
// a project at 50,000). "allTasks" holds every task and a view keeps a copy of it, as the running
// program does, so each write into it happens while a snapshot is held. Each run reports the cost
// per operation (per task for the pass) as us_per_op; compare the rows of N = 1,000, 10,000 and
// 50,000 to see how the cost grows with the workspace.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDArea.hpp"
#include "app/Sources/Data/SwiftData/SDProject.hpp"
#include "app/Sources/Data/SwiftData/SDSchemaV1.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/SwiftData/WorkspaceLimitValidator.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "bench/BenchGoal.hpp"
#include "bench/BenchHome.hpp"
#include "bench/RecordingReporter.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace {

constexpr int areaCount = 5;
constexpr int projectCount = 200;  // 40 an area, within the 50 allowed
constexpr int batch = 1000;        // at most 5 more tasks a project, within the 500 allowed

ZelCore::TaskDo makeTask(int n) {
  ZelCore::TaskDo::Fields fields;
  fields.id = "task-" + std::to_string(n);
  fields.projectID = "project-" + std::to_string(n % projectCount);
  fields.sectionID = fields.projectID;
  fields.index = static_cast<std::int64_t>(n / projectCount) * 1024;
  fields.title = "Task " + std::to_string(n);
  fields.creationDate = Platform::Date(700'000'000);
  return ZelCore::TaskDo(std::move(fields));
}

struct Workspace {
  Platform::SharedTesting::TemporaryHome home;
  Platform::TestMainLoop loop;
  std::shared_ptr<Vorna::ModelActorDatabase> db = std::make_shared<Vorna::ModelActorDatabase>(
      Platform::ModelContainer(Vorna::SDSchemaV1::schema(), Platform::ModelConfiguration::inMemory()));
  Vorna::TaskDatabase tasks;
  std::optional<Platform::DependencyValues> previous;

  explicit Workspace(int count) {
    auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::live);
    values.set<Vorna::SwiftDataKey>(db);
    values.set<Vorna::NotificationManagerProvider>(Vorna::NotificationManagerProvider::testValue());
    previous = Platform::DependencyValues::processDefault();
    Platform::DependencyValues::setProcessDefault(values);
    run(db->run([count](Platform::ModelContext& context) {
      for (int a = 0; a < areaCount; ++a) {
        auto area = Vorna::SDArea::initFromArea(
            ZelCore::Area("", "", "", "area-" + std::to_string(a), a, true, false, "A"));
        context.insert(area);
      }
      for (int p = 0; p < projectCount; ++p) {
        auto project = Vorna::SDProject::initFromProject(
            ZelCore::Project("area-" + std::to_string(p % areaCount), false, "", std::nullopt, "", "",
                             "project-" + std::to_string(p), p, false, false, "", {}, "P"));
        context.insert(project);
      }
      for (int n = 0; n < count; ++n) {
        auto record = Vorna::SDTaskDo::initFromTaskDo(makeTask(n));
        context.insert(record);
      }
      context.save();
    }));
    Platform::SharedTesting::resetAllKeys();
    Platform::Shared allTasks{Vorna::SharedKeys::allTasks};
    allTasks.set(run(tasks.fetchAllTasks()));
    holdSnapshot();
    // The counts the store keeps for the limit check are made at the first check of a session
    // (one pass over the tasks); a running program made them long ago, so the timing leaves it out.
    run(Vorna::WorkspaceLimitValidator::validateTasksPerProject({makeTask(0)}));
  }
  ~Workspace() { Platform::DependencyValues::setProcessDefault(*previous); }

  // What a view does after each change: keeps a copy of the array it lists.
  void holdSnapshot() { held = Platform::Shared{Vorna::SharedKeys::allTasks}.value(); }
  Platform::IdentifiedArray<ZelCore::TaskDo> held;

  template <class T>
  T run(Platform::Async<T> op) {
    return loop.runToCompletion(std::move(op));
  }
};

// Out of line, so that a profiler can be told to record the timed part alone.
template <class Op>
[[gnu::noinline]] void timedPart(Op& op, Workspace& workspace, int count) { op(workspace, count); }

template <class Op>
void measure(benchmark::State& state, Op op, int operations) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    Workspace workspace(count);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    timedPart(op, workspace, count);
    const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["us_per_op"] = elapsed.count() / operations;
  }
}

void BM_AddTasks(benchmark::State& state) {
  measure(
      state,
      [](Workspace& w, int count) {
        for (int n = 0; n < batch; ++n) {
          const auto id = "new-" + std::to_string(n);
          w.run(w.tasks.addTaskUndoable(id, std::nullopt, "project-" + std::to_string((count + n) % projectCount),
                                        std::nullopt, false));
          w.holdSnapshot();
        }
      },
      batch);
}

void BM_UpdateTasks(benchmark::State& state) {
  measure(
      state,
      [](Workspace& w, int count) {
        for (int n = 0; n < batch; ++n) {
          auto task = makeTask((n * 7) % count);
          task.title = "Edited";
          w.run(w.tasks.updateTask(task, Platform::Date(800'000'000 + n)));
          w.holdSnapshot();
        }
      },
      batch);
}

void BM_CompleteTasks(benchmark::State& state) {
  measure(
      state,
      [](Workspace& w, int count) {
        for (int n = 0; n < batch; ++n) {
          w.run(w.tasks.setCompletion("task-" + std::to_string((n * 7) % count)));
          w.holdSnapshot();
        }
      },
      batch);
}

void BM_MoveTasks(benchmark::State& state) {
  measure(
      state,
      [](Workspace& w, int count) {
        for (int n = 0; n < batch; ++n) {
          const int moved = (n * 7) % count;
          const auto target = "project-" + std::to_string((moved + 1 + n % 7) % projectCount);
          w.run(w.tasks.moveTaskUndoable({"task-" + std::to_string(moved)}, target));
          w.holdSnapshot();
        }
      },
      batch);
}

void BM_IntegrityPass(benchmark::State& state) {
  measure(state, [](Workspace& w, int) { w.run(w.tasks.verifyTaskGraph()); }, static_cast<int>(state.range(0)));
}

}  // namespace

BENCHMARK(BM_AddTasks)->Arg(1000)->Arg(10000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateTasks)->Arg(1000)->Arg(10000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompleteTasks)->Arg(1000)->Arg(10000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveTasks)->Arg(1000)->Arg(10000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntegrityPass)->Arg(1000)->Arg(10000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Add, update and complete: at most 100 us an operation at 50,000 tasks and at most 1.5 times the
// cost at 1,000; the integrity pass linear (its cost per task at 50,000 within 1.5 times that at 1,000).
int main(int argc, char** argv) {
  const VornaBench::TemporaryHome home;
  VornaBench::RecordingReporter reporter;
  if (!VornaBench::runBenchmarks(argc, argv, reporter)) return 1;
  const auto perOp = [&](const std::string& job, int count) {
    return reporter.counter(job + "/" + std::to_string(count) + "/iterations:1", "us_per_op");
  };
  for (const auto& [job, goal] : {std::pair{"BM_AddTasks", "add"}, std::pair{"BM_UpdateTasks", "update"},
                                  std::pair{"BM_CompleteTasks", "complete"}}) {
    const auto small = perOp(job, 1000);
    const auto large = perOp(job, 50000);
    if (large) VornaBench::reportGoal(std::string(goal) + "-task-50k", *large, "us", 100);
    if (small && large && *small > 0) VornaBench::reportGoal(std::string(goal) + "-task-50k-vs-1k", *large / *small, "x", 1.5);
  }
  const auto passSmall = perOp("BM_IntegrityPass", 1000);
  const auto passLarge = perOp("BM_IntegrityPass", 50000);
  if (passSmall && passLarge && *passSmall > 0) {
    VornaBench::reportGoal("integrity-pass-per-task-50k-vs-1k", *passLarge / *passSmall, "x", 1.5);
  }
  benchmark::Shutdown();
  return 0;
}
