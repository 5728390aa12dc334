// The local store against raw SQLite: the same work through the engine's context and through
// hand-written prepared statements in one transaction, on the same table layout, in the same run.
// Prints the ratio ours / raw for each job at the end.

#include <benchmark/benchmark.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

#include "app/Sources/Data/SwiftData/SDSchemaV1.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "platform/Persistence/ModelContext.hpp"

namespace {

using Vorna::SDTaskDo;
namespace fs = std::filesystem;

constexpr int taskCount = 10000;
constexpr int changedCount = 1000;

const std::vector<SDTaskDo>& sampleTasks() {
  static const std::vector<SDTaskDo> tasks = [] {
    std::vector<SDTaskDo> made;
    for (int i = 0; i < taskCount; ++i) {
      ZelCore::TaskDo::Fields f;
      f.id = "TASK-" + std::to_string(i);
      f.title = "Task number " + std::to_string(i);
      f.notes = std::string(static_cast<std::size_t>(40 + i % 60), 'n');
      f.projectID = "project-" + std::to_string(i % 20);
      f.sectionID = "section-" + std::to_string(i % 5);
      f.index = i;
      f.creationDate = Platform::Date(780000000.0 + i);
      if (i % 3 == 0) f.startDate = Platform::Date(790000000.0 + i * 60.0);
      f.tags = {"tag-" + std::to_string(i % 7)};
      made.push_back(SDTaskDo::initFromTaskDo(ZelCore::TaskDo(f)));
    }
    return made;
  }();
  return tasks;
}

struct TempStore {
  fs::path folder;
  fs::path file;
  explicit TempStore(const char* name) {
    folder = fs::temp_directory_path() / ("vorna-bench-store-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    file = folder / name;
    remove();
  }
  void remove() const {
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
  }
  ~TempStore() { remove(); }
};

// The raw side uses the table the engine lays out, so both write the same bytes.
void createEmptyStore(const fs::path& file) {
  Platform::ModelContainer container(Vorna::SDSchemaV1::schema(), Platform::ModelConfiguration::onDisk(file));
}

SQLite::Database openRaw(const fs::path& file) {
  SQLite::Database database(file, SQLite::OPEN_READWRITE);
  database.exec("PRAGMA journal_mode = WAL");
  database.exec("PRAGMA synchronous = FULL");
  return database;
}

std::string columnList() {
  std::string columns;
  for (const auto& property : SDTaskDo::entitySchema().properties) {
    columns += (columns.empty() ? "\"" : ", \"") + std::string(property.name) + "\"";
  }
  return columns;
}

void bindTask(SQLite::Statement& statement, const SDTaskDo& t) {
  int i = 1;
  const auto date = [&](const std::optional<Platform::Date>& d) {
    if (d) statement.bind(i++, d->timeIntervalSinceReferenceDate());
    else statement.bind(i++);
  };
  const auto text = [&](const std::optional<std::string>& s) {
    if (s) statement.bind(i++, *s);
    else statement.bind(i++);
  };
  std::string tags = "[";
  for (const auto& tag : t.tags) tags += (tags.size() > 1 ? ",\"" : "\"") + tag + "\"";
  tags += "]";
  statement.bind(i++, t.beforeDoneProjectID);
  statement.bind(i++, t.beforeDoneSectionID);
  statement.bind(i++, t.coins);
  date(t.completionDate);
  statement.bind(i++, t.creationDate.timeIntervalSinceReferenceDate());
  date(t.deadline);
  date(t.deletionDate);
  statement.bind(i++, t.done ? 1 : 0);
  date(t.endDate);
  statement.bind(i++, t.endDateIncludesTime ? 1 : 0);
  date(t.endRepeatDate);
  statement.bind(i++, t.hadChanges ? 1 : 0);
  statement.bind(i++, t.id);
  statement.bind(i++, t.index);
  statement.bind(i++, t.isEncrypted ? 1 : 0);
  date(t.lastRepeatDate);
  statement.bind(i++, t.notes);
  statement.bind(i++, t.priority);
  statement.bind(i++, t.projectID);
  date(t.reminder);
  statement.bind(i++, t.reminderIsAlarm ? 1 : 0);
  text(t.repeatInterval);
  statement.bind(i++, t.sectionID);
  date(t.startDate);
  statement.bind(i++, t.startDateIncludesTime ? 1 : 0);
  statement.bind(i++, tags);
  statement.bind(i++, t.title);
  date(t.updatedAt);
  text(t.attachmentsJSON);
}

void rawInsertAll(SQLite::Database& database) {
  std::string placeholders;
  for (std::size_t i = 0; i < SDTaskDo::entitySchema().properties.size(); ++i) placeholders += i ? ", ?" : "?";
  SQLite::Statement insert(database, "INSERT INTO \"SDTaskDo\" (" + columnList() + ") VALUES (" + placeholders + ")");
  SQLite::Transaction transaction(database);
  for (const auto& task : sampleTasks()) {
    insert.reset();
    bindTask(insert, task);
    insert.exec();
  }
  transaction.commit();
}

void oursInsertAll(Platform::ModelContext& context) {
  for (auto task : sampleTasks()) context.insert(task);
  context.save();
}

void BM_InsertTenThousand_Ours(benchmark::State& state) {
  TempStore store("ours.store");
  for (auto _ : state) {
    state.PauseTiming();
    store.remove();
    Platform::ModelContainer container(Vorna::SDSchemaV1::schema(), Platform::ModelConfiguration::onDisk(store.file));
    Platform::ModelContext context(container);
    state.ResumeTiming();
    oursInsertAll(context);
  }
}

void BM_InsertTenThousand_Raw(benchmark::State& state) {
  TempStore store("raw.store");
  for (auto _ : state) {
    state.PauseTiming();
    store.remove();
    createEmptyStore(store.file);
    auto database = openRaw(store.file);
    state.ResumeTiming();
    rawInsertAll(database);
  }
}

void BM_FetchAll_Ours(benchmark::State& state) {
  TempStore store("ours.store");
  Platform::ModelContainer container(Vorna::SDSchemaV1::schema(), Platform::ModelConfiguration::onDisk(store.file));
  Platform::ModelContext context(container);
  oursInsertAll(context);
  for (auto _ : state) {
    auto tasks = context.fetch<SDTaskDo>();
    benchmark::DoNotOptimize(tasks.data());
    if (tasks.size() != taskCount) state.SkipWithError("wrong count");
  }
}

void BM_FetchAll_Raw(benchmark::State& state) {
  TempStore store("raw.store");
  createEmptyStore(store.file);
  auto database = openRaw(store.file);
  rawInsertAll(database);
  SQLite::Statement select(database, "SELECT \"pk\", " + columnList() + " FROM \"SDTaskDo\" ORDER BY \"pk\"");
  for (auto _ : state) {
    select.reset();
    std::vector<SDTaskDo> tasks;
    while (select.executeStep()) {
      // The same values the engine hands out, read by hand.
      Platform::RecordValues values;
      const auto& properties = SDTaskDo::entitySchema().properties;
      values.reserve(properties.size());
      for (std::size_t i = 0; i < properties.size(); ++i) {
        const auto column = select.getColumn(static_cast<int>(i) + 1);
        if (column.isNull()) {
          values.emplace_back(std::monostate{});
          continue;
        }
        switch (properties[i].type) {
          case Platform::PropertyType::text: values.emplace_back(column.getString()); break;
          case Platform::PropertyType::integer: values.emplace_back(std::int64_t{column.getInt64()}); break;
          case Platform::PropertyType::boolean: values.emplace_back(column.getInt() != 0); break;
          case Platform::PropertyType::date: values.emplace_back(Platform::Date(column.getDouble())); break;
          default: values.emplace_back(Platform::TextList{column.getString()}); break;
        }
      }
      tasks.push_back(SDTaskDo::fromPersistentValues(values));
    }
    benchmark::DoNotOptimize(tasks.data());
    if (tasks.size() != taskCount) state.SkipWithError("wrong count");
  }
}

void BM_ChangeThousandAndSave_Ours(benchmark::State& state) {
  TempStore store("ours.store");
  Platform::ModelContainer container(Vorna::SDSchemaV1::schema(), Platform::ModelConfiguration::onDisk(store.file));
  Platform::ModelContext context(container);
  oursInsertAll(context);
  auto tasks = context.fetch<SDTaskDo>();
  tasks.erase(tasks.begin() + changedCount, tasks.end());
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (auto& task : tasks) {
      task.title = "Changed " + std::to_string(round);
      context.change(task);
    }
    context.save();
  }
}

void BM_ChangeThousandAndSave_Raw(benchmark::State& state) {
  TempStore store("raw.store");
  createEmptyStore(store.file);
  auto database = openRaw(store.file);
  rawInsertAll(database);
  std::string assignments;
  for (const auto& property : SDTaskDo::entitySchema().properties) {
    assignments += (assignments.empty() ? "\"" : ", \"") + std::string(property.name) + "\" = ?";
  }
  SQLite::Statement update(database, "UPDATE \"SDTaskDo\" SET " + assignments + " WHERE \"pk\" = ?");
  std::vector<SDTaskDo> tasks(sampleTasks().begin(), sampleTasks().begin() + changedCount);
  int round = 0;
  for (auto _ : state) {
    ++round;
    SQLite::Transaction transaction(database);
    std::int64_t key = 0;
    for (auto& task : tasks) {
      task.title = "Changed " + std::to_string(round);
      update.reset();
      bindTask(update, task);
      update.bind(30, ++key);
      update.exec();
    }
    transaction.commit();
  }
}

BENCHMARK(BM_InsertTenThousand_Ours)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_InsertTenThousand_Raw)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_FetchAll_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchAll_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeThousandAndSave_Ours)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ChangeThousandAndSave_Raw)->Unit(benchmark::kMillisecond)->Iterations(20);

// Keeps each run's time per iteration, to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
  void printRatios() const {
    for (const char* job : {"InsertTenThousand", "FetchAll", "ChangeThousandAndSave"}) {
      const auto find = [&](const std::string& prefix) {
        for (const auto& [name, time] : times_) {
          if (name.starts_with(prefix)) return time;
        }
        return 0.0;
      };
      const double oursTime = find(std::string("BM_") + job + "_Ours");
      const double rawTime = find(std::string("BM_") + job + "_Raw");
      if (rawTime > 0) std::printf("ratio ours/raw %-22s %.2f\n", job, oursTime / rawTime);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
