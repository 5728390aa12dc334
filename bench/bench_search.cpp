// The task search as the search bar runs it on every keystroke: 100,000 tasks, completed ones
// included, at most 50 hits. Reports the time per query. Of the tasks, 70 % are written in plain
// ASCII, 25 % mix in accented Latin, Greek or Cyrillic words and 5 % also CJK; half have notes
// (5 to 45 words), half are dated, a fifth are done.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "app/Sources/Data/TaskUtils/TaskSearch.hpp"
#include "platform/Base/Locale.hpp"

namespace {

using Vorna::TaskUtils::TaskSearchOptions;
using ZelCore::TaskDo;

constexpr int taskCount = 100'000;
const Platform::Date now(790'000'000);

const std::vector<std::string> plainWords{
    "buy",   "milk",    "call",    "mom",      "quarterly", "budget", "review",  "plan",  "trip",
    "pay",   "rent",    "dentist", "appointment", "email",  "team",   "report",  "fix",   "bike",
    "book",  "flights", "renew",   "passport", "prepare",   "slides", "clean",   "garage", "water",
    "plants", "paint",  "groceries", "invoice", "meeting",  "notes",  "draft",   "garden", "tickets"};
const std::vector<std::string> accentedWords{"café", "réunion", "Übersicht", "naïve", "Größe", "написать",
                                             "встреча", "λογαριασμός", "façade", "crème"};
const std::vector<std::string> cjkWords{"会议", "買い物", "報告書"};

// A phrase of `count` words; `mix` 0 is ASCII only, 1 mixes in accented words, 2 also CJK.
std::string phrase(std::mt19937& random, int count, int mix) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (!out.empty()) out += ' ';
    const auto pick = random() % 10;
    std::string word;
    if (mix >= 2 && pick == 0) {
      word = cjkWords[random() % cjkWords.size()];
    } else if (mix >= 1 && pick < 3) {
      word = accentedWords[random() % accentedWords.size()];
    } else {
      word = plainWords[random() % plainWords.size()];
      if (random() % 4 == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
    }
    out += word;
  }
  return out;
}

const std::vector<TaskDo>& sampleTasks() {
  static const std::vector<TaskDo> tasks = [] {
    std::mt19937 random(42);
    std::vector<TaskDo> made;
    made.reserve(taskCount);
    for (int i = 0; i < taskCount; ++i) {
      TaskDo::Fields f;
      f.id = "TASK-" + std::to_string(i);
      const auto kind = random() % 20;
      const int mix = kind == 0 ? 2 : (kind < 6 ? 1 : 0);
      f.title = phrase(random, 2 + static_cast<int>(random() % 4), mix);
      if (random() % 2 == 0) f.notes = phrase(random, 5 + static_cast<int>(random() % 40), mix);
      f.projectID = "project-" + std::to_string(i % 50);
      f.sectionID = f.projectID;
      f.index = i;
      f.done = random() % 5 == 0;
      if (random() % 2 == 0) {
        f.startDate = now.addingTimeInterval(static_cast<double>(random() % 60) * 86'400.0 - 30 * 86'400.0);
        f.startDateIncludesTime = random() % 2 == 0;
      } else if (random() % 3 == 0) {
        f.deadline = now.addingTimeInterval(static_cast<double>(random() % 30) * 86'400.0);
      }
      made.emplace_back(std::move(f));
    }
    return made;
  }();
  return tasks;
}

const Platform::IdentifiedArray<ZelCore::Project>& sampleProjects() {
  static const auto projects = [] {
    Platform::IdentifiedArray<ZelCore::Project> made;
    for (int i = 0; i < 50; ++i) {
      made.append(ZelCore::Project("area", false, "#3E95FF", std::nullopt, "", "folder",
                                   "project-" + std::to_string(i), i, false, false, "", {},
                                   "Project " + std::to_string(i)));
    }
    return made;
  }();
  return projects;
}

void searchFor(benchmark::State& state, const std::string& query) {
  const auto& tasks = sampleTasks();
  const auto& projects = sampleProjects();
  const auto options = TaskSearchOptions::forDay(query, true, 50, std::nullopt);
  const Platform::Locale locale("en_US");
  std::size_t hits = 0;
  for (auto _ : state) {
    auto found = Vorna::TaskUtils::searchTasks(tasks, projects, options, now, locale);
    hits = found.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["hits"] = static_cast<double>(hits);
}

void BM_SearchShortQuery(benchmark::State& state) { searchFor(state, "pa"); }
void BM_SearchLongQuery(benchmark::State& state) { searchFor(state, "quarterly budget review"); }
void BM_SearchAccentedQuery(benchmark::State& state) { searchFor(state, "café"); }
void BM_SearchEmptyQuery(benchmark::State& state) { searchFor(state, ""); }

BENCHMARK(BM_SearchShortQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchLongQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchAccentedQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchEmptyQuery)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
