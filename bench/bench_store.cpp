// The local store against raw SQLite: the same work through the engine's context and through
// hand-written prepared statements in one transaction, on the same table layout, in the same run.
// Prints the ratio ours / raw for each job at the end, each side timed alone, and then the goals'
// figures (1.3 at most), from rounds in which the two sides take turns. The raw fetch uses SQLite's
// C interface directly, the floor for reading these rows.

#include <benchmark/benchmark.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>
#include <unistd.h>

#include "app/Sources/Data/SwiftData/SDSchemaV1.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "bench/BenchGoal.hpp"
#include "bench/BenchHome.hpp"
#include "bench/PairedRatio.hpp"
#include "bench/RecordingReporter.hpp"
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

// One thread uses the connection, so like the store it goes without the engine's lock around each
// call: the comparison measures the store's own work, not a lock only one side takes.
SQLite::Database openRaw(const fs::path& file) {
  SQLite::Database database(file, SQLite::OPEN_READWRITE | SQLite::OPEN_NOMUTEX);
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

// The context writes each record's key into it, so it takes copies, made before the timing: the raw
// side binds the same records without copying them.
void oursInsertAll(Platform::ModelContext& context, std::vector<SDTaskDo>& tasks) {
  for (auto& task : tasks) context.insert(task);
  context.save();
}

// Each job's two sides as types, so that the table below and the paired rounds of the goals run
// the same code. A side's prepare() is set-up outside the timing; run() is the timed work.

struct InsertOurs {
  TempStore store{"ours-insert.store"};
  std::optional<Platform::ModelContainer> container;
  std::optional<Platform::ModelContext> context;
  std::vector<SDTaskDo> tasks;
  InsertOurs() { sampleTasks(); }  // made once, before any timing: the first side to run would pay for it otherwise
  void prepare() {
    context.reset();
    container.reset();
    store.remove();
    container.emplace(Vorna::SDSchemaV1::schema(), Platform::ModelConfiguration::onDisk(store.file));
    context.emplace(*container);
    tasks = sampleTasks();
  }
  void run() { oursInsertAll(*context, tasks); }
};

struct InsertRaw {
  TempStore store{"raw-insert.store"};
  std::optional<SQLite::Database> database;
  InsertRaw() { sampleTasks(); }
  void prepare() {
    database.reset();
    store.remove();
    createEmptyStore(store.file);
    database.emplace(openRaw(store.file));
  }
  void run() { rawInsertAll(*database); }
};

struct FetchOurs {
  TempStore store{"ours-fetch.store"};
  Platform::ModelContainer container{Vorna::SDSchemaV1::schema(), Platform::ModelConfiguration::onDisk(store.file)};
  Platform::ModelContext context{container};
  FetchOurs() {
    std::vector<SDTaskDo> seeded = sampleTasks();
    oursInsertAll(context, seeded);
  }
  void prepare() {}
  std::size_t run() {
    auto tasks = context.fetch<SDTaskDo>();
    benchmark::DoNotOptimize(tasks.data());
    return tasks.size();
  }
};

// The read a careful C programmer writes: one prepared statement, sqlite3_step, and every column
// taken with sqlite3_column_* straight into the record's fields; the tag list, compact JSON of
// plain texts, split by hand.
std::string rawText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

std::optional<std::string> rawOptionalText(sqlite3_stmt* statement, int column) {
  if (sqlite3_column_type(statement, column) == SQLITE_NULL) return std::nullopt;
  return rawText(statement, column);
}

std::optional<Platform::Date> rawOptionalDate(sqlite3_stmt* statement, int column) {
  if (sqlite3_column_type(statement, column) == SQLITE_NULL) return std::nullopt;
  return Platform::Date(sqlite3_column_double(statement, column));
}

std::vector<std::string> rawTags(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  const std::string_view json(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
  std::vector<std::string> tags;
  std::size_t at = 0;
  while ((at = json.find('"', at)) != std::string_view::npos) {
    const std::size_t end = json.find('"', at + 1);
    if (end == std::string_view::npos) break;
    tags.emplace_back(json.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  return tags;
}

struct FetchRaw {
  TempStore store{"raw-fetch.store"};
  SQLite::Database database = [this] {
    createEmptyStore(store.file);
    return openRaw(store.file);
  }();
  sqlite3_stmt* statement = nullptr;
  // The record class has no empty constructor; every row starts from a blank copy.
  const SDTaskDo blank{std::nullopt, std::nullopt, 0, Platform::Date(0), std::nullopt, std::nullopt, false,
                       std::nullopt, false, false, "", 0, false, "", 1, "", std::nullopt, false, "", std::nullopt,
                       false, {}, "", std::nullopt, std::nullopt};
  FetchRaw() {
    rawInsertAll(database);
    const std::string sql = "SELECT \"pk\", " + columnList() + " FROM \"SDTaskDo\" ORDER BY \"pk\"";
    if (sqlite3_prepare_v2(database.getHandle(), sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) statement = nullptr;
  }
  FetchRaw(const FetchRaw&) = delete;
  FetchRaw& operator=(const FetchRaw&) = delete;
  ~FetchRaw() { sqlite3_finalize(statement); }
  void prepare() {}
  std::size_t run() {
    if (statement == nullptr) return 0;
    sqlite3_reset(statement);
    std::vector<SDTaskDo> tasks;
    tasks.reserve(static_cast<std::size_t>(taskCount));  // a careful reader knows how many rows it asked for
    while (sqlite3_step(statement) == SQLITE_ROW) {
        SDTaskDo& t = tasks.emplace_back(blank);
        t.beforeDoneProjectID = rawText(statement, 1);
        t.beforeDoneSectionID = rawText(statement, 2);
        t.coins = sqlite3_column_int64(statement, 3);
        t.completionDate = rawOptionalDate(statement, 4);
        t.creationDate = Platform::Date(sqlite3_column_double(statement, 5));
        t.deadline = rawOptionalDate(statement, 6);
        t.deletionDate = rawOptionalDate(statement, 7);
        t.done = sqlite3_column_int64(statement, 8) != 0;
        t.endDate = rawOptionalDate(statement, 9);
        t.endDateIncludesTime = sqlite3_column_int64(statement, 10) != 0;
        t.endRepeatDate = rawOptionalDate(statement, 11);
        t.hadChanges = sqlite3_column_int64(statement, 12) != 0;
        t.id = rawText(statement, 13);
        t.index = sqlite3_column_int64(statement, 14);
        t.isEncrypted = sqlite3_column_int64(statement, 15) != 0;
        t.lastRepeatDate = rawOptionalDate(statement, 16);
        t.notes = rawText(statement, 17);
        t.priority = sqlite3_column_int64(statement, 18);
        t.projectID = rawText(statement, 19);
        t.reminder = rawOptionalDate(statement, 20);
        t.reminderIsAlarm = sqlite3_column_int64(statement, 21) != 0;
        t.repeatInterval = rawOptionalText(statement, 22);
        t.sectionID = rawText(statement, 23);
        t.startDate = rawOptionalDate(statement, 24);
        t.startDateIncludesTime = sqlite3_column_int64(statement, 25) != 0;
        t.tags = rawTags(statement, 26);
        t.title = rawText(statement, 27);
        t.updatedAt = rawOptionalDate(statement, 28);
        t.attachmentsJSON = rawOptionalText(statement, 29);
    }
    benchmark::DoNotOptimize(tasks.data());
    return tasks.size();
  }
};

struct ChangeOurs {
  TempStore store{"ours-change.store"};
  Platform::ModelContainer container{Vorna::SDSchemaV1::schema(), Platform::ModelConfiguration::onDisk(store.file)};
  Platform::ModelContext context{container};
  std::vector<SDTaskDo> tasks;
  int round = 0;
  ChangeOurs() {
    std::vector<SDTaskDo> seeded = sampleTasks();
    oursInsertAll(context, seeded);
    tasks = context.fetch<SDTaskDo>();
    tasks.erase(tasks.begin() + changedCount, tasks.end());
  }
  void prepare() {}
  void run() {
    ++round;
    for (auto& task : tasks) {
      task.title = "Changed " + std::to_string(round);
      context.change(task);
    }
    context.save();
  }
};

struct ChangeRaw {
  TempStore store{"raw-change.store"};
  SQLite::Database database = [this] {
    createEmptyStore(store.file);
    return openRaw(store.file);
  }();
  std::optional<SQLite::Statement> update;
  std::vector<SDTaskDo> tasks{sampleTasks().begin(), sampleTasks().begin() + changedCount};
  int round = 0;
  ChangeRaw() {
    rawInsertAll(database);
    std::string assignments;
    for (const auto& property : SDTaskDo::entitySchema().properties) {
      assignments += (assignments.empty() ? "\"" : ", \"") + std::string(property.name) + "\" = ?";
    }
    update.emplace(database, "UPDATE \"SDTaskDo\" SET " + assignments + " WHERE \"pk\" = ?");
  }
  void prepare() {}
  void run() {
    ++round;
    SQLite::Transaction transaction(database);
    std::int64_t key = 0;
    for (auto& task : tasks) {
      task.title = "Changed " + std::to_string(round);
      update->reset();
      bindTask(*update, task);
      update->bind(30, ++key);
      update->exec();
    }
    transaction.commit();
  }
};

// The table: each side alone, as Google Benchmark times it.
template <class Side>
void timeSide(benchmark::State& state) {
  Side side;
  for (auto _ : state) {
    state.PauseTiming();
    side.prepare();
    state.ResumeTiming();
    if constexpr (std::is_same_v<decltype(side.run()), std::size_t>) {
      if (side.run() != static_cast<std::size_t>(taskCount)) state.SkipWithError("wrong count");
    } else {
      side.run();
    }
  }
}

void BM_InsertTenThousand_Ours(benchmark::State& state) { timeSide<InsertOurs>(state); }
void BM_InsertTenThousand_Raw(benchmark::State& state) { timeSide<InsertRaw>(state); }
void BM_FetchAll_Ours(benchmark::State& state) { timeSide<FetchOurs>(state); }
void BM_FetchAll_Raw(benchmark::State& state) { timeSide<FetchRaw>(state); }
void BM_ChangeThousandAndSave_Ours(benchmark::State& state) { timeSide<ChangeOurs>(state); }
void BM_ChangeThousandAndSave_Raw(benchmark::State& state) { timeSide<ChangeRaw>(state); }

// The goal's figure: both sides in turns, the median of the rounds' ratios.
template <class Ours, class Raw>
VornaBench::PairedTimes pairSides(int rounds) {
  Ours ours;
  Raw raw;
  const auto side = [](auto& one) {
    return [&one] {
      one.prepare();
      return VornaBench::timedMs([&one] { one.run(); });
    };
  };
  return VornaBench::timeInPairs(rounds, side(ours), side(raw));
}

BENCHMARK(BM_InsertTenThousand_Ours)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_InsertTenThousand_Raw)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_FetchAll_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchAll_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeThousandAndSave_Ours)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ChangeThousandAndSave_Raw)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  const VornaBench::TemporaryHome home;
  benchmark::Initialize(&argc, argv);
  VornaBench::RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The table's ratios, each side timed alone, one after the other.
  for (const auto& [label, ours, raw] :
       {std::tuple{"InsertTenThousand", "BM_InsertTenThousand_Ours/iterations:8", "BM_InsertTenThousand_Raw/iterations:8"},
        std::tuple{"FetchAll", "BM_FetchAll_Ours", "BM_FetchAll_Raw"},
        std::tuple{"ChangeThousandAndSave", "BM_ChangeThousandAndSave_Ours/iterations:20",
                   "BM_ChangeThousandAndSave_Raw/iterations:20"}}) {
    if (const auto ratio = reporter.ratio(ours, raw)) std::printf("ratio ours/raw %-22s %.2f\n", label, *ratio);
  }
  // The goals: each job within 1.3 times the plain-C side's time, both sides taking turns.
  const auto insert = pairSides<InsertOurs, InsertRaw>(9);
  const auto fetch = pairSides<FetchOurs, FetchRaw>(21);
  const auto change = pairSides<ChangeOurs, ChangeRaw>(21);
  insert.print("InsertTenThousand");
  fetch.print("FetchAll");
  change.print("ChangeThousandAndSave");
  VornaBench::reportGoal("store-insert-10k-vs-sqlite", insert.medianRatio(), "x", 1.3);
  VornaBench::reportGoal("store-fetch-all-10k-vs-sqlite", fetch.medianRatio(), "x", 1.3);
  VornaBench::reportGoal("store-change-1k-vs-sqlite", change.medianRatio(), "x", 1.3);
  benchmark::Shutdown();
  return 0;
}
