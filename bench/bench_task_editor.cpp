// Typing a task's title in the editor over a workspace of 10,000 tasks: 200 keystrokes, each one
// an UpdateTask with the title typed so far, as the title field sends them. For each keystroke it
// measures the main actor's share (the reduce, the write into "allTasks" while a view holds a copy
// of it, and the publication) and the time until that keystroke's save is in the store. Reported
// per keystroke: main_us (goal under 1,000 us) and save_us, each as median and maximum.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDArea.hpp"
#include "app/Sources/Data/SwiftData/SDProject.hpp"
#include "app/Sources/Data/SwiftData/SDSchemaV1.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "app/Sources/TaskEditor/TaskEditorFeature.hpp"
#include "bench/BenchGoal.hpp"
#include "bench/BenchHome.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using Micros = std::chrono::duration<double, std::micro>;

constexpr int taskCount = 10'000;
constexpr int projectCount = 200;
constexpr int keystrokes = 200;
constexpr double mainActorGoalMicros = 1000;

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

bool storeFailed = false;  // the last title was not stored: a wrong result, so the exit status is 1
std::optional<double> mainMedianMicros;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_TitleKeystrokes(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Platform::SharedTesting::TemporaryHome home;
    Platform::TestMainLoop loop;  // the main actor and the store actor, on this thread
    auto db = std::make_shared<Vorna::ModelActorDatabase>(
        Platform::ModelContainer(Vorna::SDSchemaV1::schema(), Platform::ModelConfiguration::inMemory()));
    auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::live);
    values.set<Vorna::SwiftDataKey>(db);
    values.set<Vorna::NotificationManagerProvider>(Vorna::NotificationManagerProvider::testValue());
    const auto previous = Platform::DependencyValues::processDefault();
    Platform::DependencyValues::setProcessDefault(values);
    loop.runToCompletion(db->run([](Platform::ModelContext& context) {
      for (int a = 0; a < 5; ++a) {
        auto area = Vorna::SDArea::initFromArea(ZelCore::Area("", "", "", "area-" + std::to_string(a), a, true, false, "A"));
        context.insert(area);
      }
      for (int p = 0; p < projectCount; ++p) {
        auto project = Vorna::SDProject::initFromProject(
            ZelCore::Project("area-" + std::to_string(p % 5), false, "", std::nullopt, "", "", "project-" + std::to_string(p), p,
                             false, false, "", {}, "P"));
        context.insert(project);
      }
      for (int n = 0; n < taskCount; ++n) {
        auto record = Vorna::SDTaskDo::initFromTaskDo(makeTask(n));
        context.insert(record);
      }
      context.save();
    }));
    Platform::SharedTesting::resetAllKeys();
    Platform::Shared allTasks{Vorna::SharedKeys::allTasks};
    Vorna::TaskDatabase tasks;
    allTasks.set(loop.runToCompletion(tasks.fetchAllTasks()));
    const ZelCore::TaskDo edited = makeTask(4242);
    auto store = Platform::makeStore<Vorna::TaskEditorFeature>(Vorna::TaskEditorFeature::State(edited));
    state.ResumeTiming();

    std::vector<double> mainActor;
    std::vector<double> saved;
    std::string typed;
    for (int k = 0; k < keystrokes; ++k) {
      auto held = allTasks.value();  // a list view's copy, as on screen
      typed.push_back(static_cast<char>('a' + k % 26));
      const auto sent = Clock::now();
      store.send(Vorna::TaskEditorFeature::UpdateTask{.title = typed}, std::nullopt);
      mainActor.push_back(Micros(Clock::now() - sent).count());
      loop.runUntilIdle();  // the save runs on the store actor
      saved.push_back(Micros(Clock::now() - sent).count());
      benchmark::DoNotOptimize(held);
    }

    state.PauseTiming();
    const auto stored = loop.runToCompletion(db->fetchTask(edited.id));
    if (!stored || stored->title != typed) {
      storeFailed = true;
      state.SkipWithError("the last typed title was not stored");
    }
    const double mainMedian = median(mainActor);
    state.counters["main_us_median"] = mainMedian;
    state.counters["main_us_max"] = *std::max_element(mainActor.begin(), mainActor.end());
    state.counters["save_us_median"] = median(saved);
    state.counters["save_us_max"] = *std::max_element(saved.begin(), saved.end());
    mainMedianMicros = mainMedian;
    Platform::DependencyValues::setProcessDefault(previous);
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_TitleKeystrokes)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  const VornaBench::TemporaryHome home;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  // A slow keystroke is reported, not a failure.
  if (mainMedianMicros) {
    VornaBench::reportGoal("editor-keystroke-main-actor-median", *mainMedianMicros / 1000, "ms", mainActorGoalMicros / 1000);
  }
  benchmark::Shutdown();
  return storeFailed ? 1 : 0;
}
