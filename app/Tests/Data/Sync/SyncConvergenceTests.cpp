// Three computers of one account on one fake cloud run seeded random sequences of the user's
// operations on tasks, projects, areas and tags while the fake cuts streams, resets targets, answers
// slowly, refuses writes and restarts. A model keeps what the user last left in each record. Once
// the faults stop and every computer has synced, every computer and the cloud must hold exactly
// the model's records: an edit that no later edit replaced is never missing, and nothing comes
// back that the user deleted. A failing run names its seed; VORNA_SYNC_SEED replays one seed with
// every fault kind, VORNA_SOAK_SECONDS runs new seeds for that long (`make soak`).

#include <gmock/gmock.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/Firebase/FirestoreClients/TagDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TaskDocument.hpp"
#include "app/Sources/Data/Models/WorkspaceLimitError.hpp"
#include "app/Sources/Data/SwiftData/AreaDatabase.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Sources/Data/SwiftData/TagDatabase.hpp"
#include "app/Tests/Data/Sync/CloudSyncFixture.hpp"
#include "platform/CloudTestServer/CloudTestFault.hpp"

namespace Vorna::CloudTesting {
namespace {

// A record the workspace's limits refuse (a long run makes more areas than one user may have) is
// not made: the user was told so, and the model does not expect it anywhere.
template <class Add>
bool refusedByLimit(Add&& add) {
  try {
    add();
    return false;
  } catch (const Vorna::WorkspaceLimitError&) {
    return true;
  }
}


using Method = Platform::CloudTest::CloudTestDatabase::Method;

// The faults the fake and the harness inject. A kind whose mend is still to come stays out of the
// quick run and in the soak (see `quickFaults`).
enum class Fault { streamCut, streamCutLater, reset, slowReads, refusedWrites, cloudRestart, computerRestart, syncOffAndOn };
constexpr Fault allFaults[] = {Fault::streamCut,     Fault::streamCutLater, Fault::reset,           Fault::slowReads,
                               Fault::refusedWrites, Fault::cloudRestart,   Fault::computerRestart, Fault::syncOffAndOn};
const std::set<Fault> quickFaults = {Fault::streamCut,       Fault::streamCutLater, Fault::reset,
                                     Fault::slowReads,       Fault::refusedWrites,  Fault::cloudRestart,
                                     Fault::computerRestart, Fault::syncOffAndOn};

const char* faultName(Fault fault) {
  switch (fault) {
    case Fault::streamCut: return "stream cut";
    case Fault::streamCutLater: return "stream cut after some messages";
    case Fault::reset: return "RESET";
    case Fault::slowReads: return "slow reads";
    case Fault::refusedWrites: return "refused writes";
    case Fault::cloudRestart: return "cloud restart";
    case Fault::computerRestart: return "computer restart";
    case Fault::syncOffAndOn: return "sync off and on";
  }
  return "";
}

// What one seeded run did, for the closing line.
struct RunCount {
  int operations = 0;
  int faults = 0;
  int recordsCompared = 0;
};

// A record as the comparison sees it: its kind and id, and the fields the user edits in one text.
using Records = std::map<std::string, std::string>;

struct SyncConvergence : CloudSyncEngineTest {
  Computer tablet;
  std::vector<Computer*> computers;
  std::vector<std::string> databaseNames{"device", "laptop", "tablet"};
  std::map<Computer*, std::string> names;

  void SetUp() override {
    CloudSyncEngineTest::SetUp();
    tablet.store = std::make_shared<ModelActorDatabase>(
        Platform::ModelContainer(SDSchemaV1::schema(), Platform::ModelConfiguration::inMemory()));
    tablet.values = values;
    connect(tablet, "tablet");
    computers = {&desk, &laptop, &tablet};
    names = {{&desk, "device"}, {&laptop, "laptop"}, {&tablet, "tablet"}};
    for (Computer* computer : computers) on(*computer, [computer] { return computer->sync->performSync(); });
  }
  void TearDown() override {
    stop(tablet);
    tablet.sync.reset();
    tablet.database.reset();
    tablet.store.reset();
    CloudSyncEngineTest::TearDown();
  }

  // The computer's cloud client over the database folder `name` (its queue kept there), with a
  // facade and an engine of its own.
  void connect(Computer& computer, const std::string& name) {
    computer.database = openDatabase(name);
    computer.values = valuesFor(computer.database);
    computer.values.set<SwiftDataKey>(computer.store);
    const Platform::DependencyScope scope(computer.values);
    computer.values.set<FirestoreClientKey>(std::make_shared<const FirestoreClient>(FirestoreClient::live()));
    computer.sync = std::make_shared<LiveSyncManager>();
  }
  void stop(Computer& computer) {
    on(computer, [&computer] {
      return computer.sync->setMaintenanceActivityMode(SyncMaintenanceActivityMode::inactive, 1'000'000);
    });
    {
      const Platform::DependencyScope scope(computer.values);
      Platform::Dependency<FirestoreClientKey>{}()->detachListeners();
    }
    computer.sync->stopMaintenance(std::chrono::seconds(2));
  }
  // The program killed between two operations and started again: its cloud client closes with
  // whatever it had not sent yet, and the new one opens the same folder and queue and syncs.
  void restart(Computer& computer) {
    stop(computer);
    computer.database->terminate();
    computer.database.reset();
    connect(computer, names.at(&computer));
    on(computer, [&computer] { return computer.sync->performSync(); });
  }

  // Runs what `make` starts as that computer to its end, the test clock moving meanwhile: a
  // delete waits for its acknowledgement on that clock, and the clients' back-off runs on it. An
  // operation that never ends stops the program with its seed rather than hanging.
  template <class Make>
  auto act(Computer& computer, Make make) {
    const Platform::DependencyScope scope(computer.values);
    auto task = Platform::spawn(make());
    if (!turnEventsUntil([&] {
          clock->advance(250ms);
          return task.isFinished();
        }, 60s)) {
      std::fprintf(stderr, "An operation of seed %llu never ended.\n", static_cast<unsigned long long>(seed_));
      std::abort();
    }
    return run(task.value());
  }
  std::uint64_t seed_ = 0;

  DataManager data(Computer& computer) {
    const Platform::DependencyScope scope(computer.values);
    return DataManager::live();
  }
  static Platform::Date now() { return Platform::Dependency<Platform::DateKey>{}()(); }

  static std::string taskText(const ZelCore::TaskDo& task) {
    return task.title + "|" + task.notes + "|" + (task.done ? "done" : "open") + "|" + task.projectID;
  }

  // What the computer's store holds of the run's records (ids starting with `prefix`), of one kind
  // ("task", "project", "area", "tag") or of every kind.
  Records holdings(Computer& computer, const std::string& prefix, std::string_view kind = "") {
    const auto stores = data(computer);
    Records held;
    if (kind.empty() || kind == "task") {
      for (const auto& task : act(computer, [&] { return stores.taskDB->fetchAllTasks(); })) {
        if (task.id.starts_with(prefix)) held["task " + task.id] = taskText(task);
      }
    }
    if (kind.empty() || kind == "project") {
      for (const auto& project : act(computer, [&] { return stores.projectDB->fetchAllProjects(); })) {
        if (project.id.starts_with(prefix)) held["project " + project.id] = project.title + "|" + project.areaID;
      }
    }
    if (kind.empty() || kind == "area") {
      for (const auto& area : act(computer, [&] { return stores.areaDB->fetchAllAreas(); })) {
        if (area.id.starts_with(prefix)) held["area " + area.id] = area.title;
      }
    }
    if (kind.empty() || kind == "tag") {
      for (const auto& tag : act(computer, [&] { return stores.tagDB->fetchAllTags(); })) {
        if (tag.id.starts_with(prefix)) held["tag " + tag.id] = tag.name;
      }
    }
    return held;
  }
  static std::string opened(const Map& fields, const std::string& key) {
    const auto found = fields.find(key);
    if (found == fields.end() || !found->second.get<std::string>()) return "";
    const auto sealed = fields.find("isEncrypted");
    const bool isSealed = sealed != fields.end() && sealed->second == Platform::Cloud::Value(true);
    return isSealed ? ZelCore::CryptoUtils::decryptString(*found->second.get<std::string>(), recoveryCode)
                    : *found->second.get<std::string>();
  }
  // What the cloud holds of them.
  Records cloudHoldings(const std::string& prefix) {
    Records held;
    for (const auto& [id, fields] : documents.documents("tasks")) {
      if (!id.starts_with(prefix)) continue;
      auto task = TaskDocument::decode(fields);
      if (task.isEncrypted) task.decryptFields(recoveryCode);
      held["task " + id] = taskText(task);
    }
    for (const auto& [id, fields] : documents.documents("projects")) {
      const auto area = fields.find("areaID");
      if (id.starts_with(prefix)) {
        held["project " + id] = opened(fields, "title") + "|" +
                                (area != fields.end() && area->second.get<std::string>() ? *area->second.get<std::string>() : "");
      }
    }
    for (const auto& [id, fields] : documents.documents("areas")) {
      if (id.starts_with(prefix)) held["area " + id] = opened(fields, "title");
    }
    for (const auto& [id, fields] : documents.documents("tags")) {
      if (!id.starts_with(prefix)) continue;
      auto tag = TagDocument::decode(fields);
      tag.decryptFields(recoveryCode);
      held["tag " + id] = tag.name;
    }
    return held;
  }

  static std::string differences(const std::string& where, const Records& expected, const Records& held) {
    std::ostringstream out;
    for (const auto& [key, text] : expected) {
      const auto found = held.find(key);
      if (found == held.end()) out << "  " << where << " lacks " << key << " (" << text << ")\n";
      else if (found->second != text) out << "  " << where << " holds " << key << " as " << found->second << ", not " << text << "\n";
    }
    for (const auto& [key, text] : held) {
      if (!expected.contains(key)) out << "  " << where << " holds " << key << " (" << text << "), which the user deleted\n";
    }
    return out.str();
  }

  // One seeded run: `operations` random operations of the user on random computers, faults among
  // them, then the faults stop and every computer syncs. Empty when all agree with the model, else
  // what differs.
  std::string runSeed(std::uint64_t seed, int operations, const std::set<Fault>& faults, RunCount& count);
};

std::string SyncConvergence::runSeed(std::uint64_t seed, int operations, const std::set<Fault>& faults,
                                     RunCount& count) {
  seed_ = seed;
  std::mt19937_64 random(seed);
  const auto below = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const std::string prefix = "s" + std::to_string(seed) + "-";
  std::map<std::string, std::optional<std::string>> model;  // none: deleted for good
  std::vector<std::string> taskIDs, projectIDs, areaIDs, tagIDs;
  std::vector<Fault> kinds(faults.begin(), faults.end());
  std::ostringstream lost;
  bool syncOff = false;
  int next = 0;

  const auto record = [&](Computer& computer, const std::string& key) {
    const auto held = holdings(computer, prefix, std::string_view(key).substr(0, key.find(' ')));
    const auto found = held.find(key);
    model[key] = found == held.end() ? std::nullopt : std::optional(found->second);
  };
  const auto word = [&] {
    static const char* const words[] = {"milk", "plants", "rent", "call", "fern", "tax", "draft", "bike"};
    return std::string(words[below(8)]) + std::to_string(next++);
  };

  for (int step = 0; step < operations; ++step) {
    Computer& computer = *computers[below(computers.size())];
    const auto stores = data(computer);
    // A fault before about one operation in four.
    if (!kinds.empty() && below(4) == 0) {
      const Fault fault = kinds[below(kinds.size())];
      count.faults += 1;
      switch (fault) {
        case Fault::streamCut: documents.dropStreams(); break;
        case Fault::streamCutLater: documents.dropStreamsAfter(static_cast<int>(1 + below(4))); break;
        case Fault::reset:
          documents.forceResetOnResume();
          documents.dropStreams();
          break;
        case Fault::slowReads:
          for (const auto method : {Method::runQuery, Method::listen}) {
            server.state().fault(Platform::CloudTest::CloudTestDatabase::fullName(method),
                                 Platform::CloudTestFault::delayedBy(std::chrono::milliseconds(5 + below(30))),
                                 static_cast<int>(1 + below(3)));
          }
          break;
        case Fault::refusedWrites:
          documents.failNext(Method::commit, Platform::Cloud::CloudError::Code::unavailable, static_cast<int>(1 + below(3)));
          break;
        case Fault::cloudRestart: documents.restart(); break;
        case Fault::computerRestart:
          // The desk's values are the process's own, which the fixture keeps: another computer
          // restarts in its place.
          restart(&computer == &desk ? *computers[1 + below(computers.size() - 1)] : computer);
          break;
        case Fault::syncOffAndOn:
          syncOff = !syncOff;
          setCloudSync(!syncOff);
          if (!syncOff) {
            // As the setting's switch does: the local changes go up, then the full sync.
            for (Computer* each : computers) {
              act(*each, [each] { return each->sync->syncLocalChanges(); });
              act(*each, [each] { return each->sync->performSync(); });
            }
          }
          break;
      }
    }
    // The clients' back-off runs on the test clock.
    clock->advance(std::chrono::seconds(1 + below(20)));

    count.operations += 1;
    const std::size_t choice = below(taskIDs.empty() ? 1 : 12);
    const auto pick = [&](const std::vector<std::string>& ids) { return ids[below(ids.size())]; };
    const auto stored = [&](const std::string& id) { return run(computer.store->fetchTask(id)); };
    if (choice == 0 || choice == 11) {
      const std::string id = prefix + "T" + std::to_string(taskIDs.size());
      if (refusedByLimit([&] {
            act(computer, [&] { return stores.taskDB->addTask(id, inboxTask(id, word()), "inbox", std::nullopt, false); });
          })) {
        continue;
      }
      taskIDs.push_back(id);
      record(computer, "task " + id);
      continue;
    }
    if (choice <= 6) {
      const std::string id = pick(taskIDs);
      auto task = stored(id);
      if (!task) continue;  // not here yet, or gone for good
      if (choice <= 2) {
        task->title = word();
      } else if (choice == 3) {
        task->notes = word();
      } else if (choice == 4) {
        act(computer, [&] { return task->done ? stores.taskDB->reopenTask(id) : stores.taskDB->setCompletion(id); });
        record(computer, "task " + id);
        continue;
      } else if (choice == 5) {
        const std::string target = projectIDs.empty() || below(3) == 0 ? std::string(TaskListID::inbox) : pick(projectIDs);
        if (!act(computer, [&] { return stores.projectDB->fetchProject(target); }) && target != TaskListID::inbox) continue;
        act(computer, [&] { return stores.taskDB->moveTask(id, target); });
        record(computer, "task " + id);
        continue;
      } else {
        act(computer, [&] { return stores.taskDB->deleteTask(id); });
        record(computer, "task " + id);
        continue;
      }
      const std::string wanted = taskText(*task);
      act(computer, [&] { return stores.taskDB->updateTask(*task, now()); });
      record(computer, "task " + id);
      if (model["task " + id] != wanted) {
        lost << "  operation " << step << ": the edit of " << id << " on " << names.at(&computer)
             << " was not kept (" << wanted << ")\n";
      }
      continue;
    }
    // Projects, areas and tags: made, or renamed where this computer has them.
    if (choice == 7) {
      if (projectIDs.empty() || below(2) == 0) {
        const std::string id = prefix + "P" + std::to_string(projectIDs.size());
        if (refusedByLimit([&] {
              act(computer, [&] {
                return stores.projectDB->addProject(
                    ZelCore::Project("", false, "FF0000", std::nullopt, "", "folder", id, 0, false, false, "", {}, word()));
              });
            })) {
          continue;
        }
        projectIDs.push_back(id);
        record(computer, "project " + id);
      } else {
        const std::string id = pick(projectIDs);
        auto project = act(computer, [&] { return stores.projectDB->fetchProject(id); });
        if (!project) continue;
        project->title = word();
        act(computer, [&] { return stores.projectDB->updateProject(*project); });
        // What the user typed: a copy heard meanwhile may still show the older name for a moment.
        model["project " + id] = project->title + "|" + project->areaID;
      }
    } else if (choice == 8) {
      if (areaIDs.empty() || below(2) == 0) {
        const std::string id = prefix + "A" + std::to_string(areaIDs.size());
        if (refusedByLimit([&] {
              act(computer, [&] {
                return stores.areaDB->addArea(ZelCore::Area("0000FF", "", "tray", id, 1, true, false, word()));
              });
            })) {
          continue;
        }
        areaIDs.push_back(id);
        record(computer, "area " + id);
      } else {
        const std::string id = pick(areaIDs);
        auto areas = act(computer, [&] { return stores.areaDB->fetchAllAreas(); });
        const auto* area = areas.find(id);
        if (!area) continue;
        auto renamed = *area;
        renamed.title = word();
        act(computer, [&] { return stores.areaDB->updateArea(renamed); });
        model["area " + id] = renamed.title;
      }
    } else {
      if (tagIDs.empty() || below(2) == 0) {
        const std::string id = prefix + "G" + std::to_string(tagIDs.size());
        tagIDs.push_back(id);
        act(computer, [&] { return stores.tagDB->addTag(ZelCore::UserTag(id, word(), "FF00FF", now())); });
        record(computer, "tag " + id);
      } else {
        const std::string id = pick(tagIDs);
        auto tags = act(computer, [&] { return stores.tagDB->fetchAllTags(); });
        const auto* tag = tags.find(id);
        if (!tag) continue;
        auto renamed = *tag;
        renamed.name = word();
        act(computer, [&] { return stores.tagDB->updateTag(renamed); });
        model["tag " + id] = renamed.name;
      }
    }
  }

  // The faults stop; sync is on; each computer sends what it holds and syncs, until all agree or
  // the rounds run out.
  documents.failNext(Method::commit, Platform::Cloud::CloudError::Code::unavailable, 0);
  documents.dropStreamsAfter(-1);
  if (syncOff) {
    setCloudSync(true);
    for (Computer* each : computers) act(*each, [each] { return each->sync->syncLocalChanges(); });
  }
  Records expected;
  for (const auto& [key, text] : model) {
    if (text) expected[key] = *text;
  }
  std::string differs;
  for (int round = 0; round < 4; ++round) {
    for (Computer* each : computers) {
      turnEventsUntil([&] {
        clock->advance(61s);
        return each->database->pendingWriteCount() == 0;
      });
    }
    for (Computer* each : computers) act(*each, [each] { return each->sync->performSync(); });
    for (Computer* each : computers) {
      turnEventsUntil([&] { return each->database->heardVersion() >= documents.version(); });
      each->database->drainDeliveries();
    }
    turnEventsUntil([] { return false; }, 300ms);
    differs.clear();
    for (Computer* each : computers) differs += differences(names.at(each), expected, holdings(*each, prefix));
    differs += differences("the cloud", expected, cloudHoldings(prefix));
    if (differs.empty()) break;
  }
  count.recordsCompared += static_cast<int>(expected.size() * (computers.size() + 1));
  return lost.str() + differs;
}

// The fault kinds of a replay or a soak: every kind, or with VORNA_SYNC_FAULTS=quick those of the
// fixed seeds.
std::set<Fault> chosenFaults() {
  const char* chosen = std::getenv("VORNA_SYNC_FAULTS");
  if (chosen != nullptr && std::string_view(chosen) == "quick") return quickFaults;
  return {std::begin(allFaults), std::end(allFaults)};
}

std::optional<std::uint64_t> environmentNumber(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return std::nullopt;
  return std::strtoull(text, nullptr, 10);
}

// Fixed seeds, each a few dozen operations, with the fault kinds whose mends are in. A seed that
// once failed stays here as a row.
TEST_F(SyncConvergence, SeededRunsConvergeOnEveryComputerAndTheCloud) {
  const struct {
    std::uint64_t seed;
    int operations;
  } rows[] = {{1, 60}, {2, 60}, {3, 60}, {4, 60}};
  RunCount count;
  const auto replay = environmentNumber("VORNA_SYNC_SEED");
  for (const auto& row : rows) {
    if (replay && *replay != row.seed) continue;
    SCOPED_TRACE("seed " + std::to_string(row.seed));
    const auto differs = runSeed(row.seed, row.operations, quickFaults, count);
    EXPECT_EQ(differs, "") << "seed " << row.seed << " (replay: VORNA_SYNC_SEED=" << row.seed << ")";
  }
  if (replay && std::ranges::none_of(rows, [&](const auto& row) { return row.seed == *replay; })) {
    EXPECT_EQ(runSeed(*replay, 150, chosenFaults(), count), "") << "seed " << *replay;
  }
  std::printf("convergence: %d operations, %d faults injected, %d records compared\n", count.operations, count.faults,
              count.recordsCompared);
  std::fflush(stdout);
}

// Seeds of 150 operations with every fault kind that once failed (records edited or deleted while
// sync was off lost to the cloud's older copies at the next pull), each a row on computers and a
// cloud of its own, as a replay runs it.
struct SyncConvergenceRow : SyncConvergence, ::testing::WithParamInterface<std::uint64_t> {};

TEST_P(SyncConvergenceRow, ConvergesWithEveryFaultKind) {
  const std::set<Fault> every(std::begin(allFaults), std::end(allFaults));
  RunCount count;
  const std::uint64_t seed = GetParam();
  EXPECT_EQ(runSeed(seed, 150, every, count), "") << "seed " << seed << " (replay: VORNA_SYNC_SEED=" << seed << ")";
}

INSTANTIATE_TEST_SUITE_P(SeedsThatOnceFailedWithSyncOffAndOn, SyncConvergenceRow,
                         ::testing::Values(2727591972681473, 3519984273342415, 1361480280768808, 132685033184646,
                                           180668562239109, 717562077581525, 2803713117905968, 3098440076832757,
                                           3048186413303580, 2563908114053532, 4194563765704565, 764249385461747));

// New seeds with every fault kind (or VORNA_SYNC_FAULTS=quick) for VORNA_SOAK_SECONDS; skipped
// without it.
TEST_F(SyncConvergence, Soak) {
  const auto seconds = environmentNumber("VORNA_SOAK_SECONDS");
  if (!seconds) GTEST_SKIP() << "VORNA_SOAK_SECONDS is not set";
  const std::set<Fault> every = chosenFaults();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(*seconds);
  std::random_device device;
  RunCount count;
  std::vector<std::uint64_t> failing;
  int seeds = 0;
  int atLimit = 0;
  while (std::chrono::steady_clock::now() < end) {
    const std::uint64_t seed = (static_cast<std::uint64_t>(device()) << 20U) ^ device();
    seeds += 1;
    std::string differs;
    try {
      differs = runSeed(seed, 150, every, count);
    } catch (const Vorna::WorkspaceLimitError&) {
      // Three computers' new areas together can pass one user's limit, which a pull then refuses;
      // such a seed is counted apart and the soak goes on.
      atLimit += 1;
      continue;
    }
    if (!differs.empty()) {
      failing.push_back(seed);
      ADD_FAILURE() << "seed " << seed << " (replay: VORNA_SYNC_SEED=" << seed << ")\n" << differs;
    }
  }
  std::string kinds;
  for (const Fault fault : every) kinds += std::string(kinds.empty() ? "" : ", ") + faultName(fault);
  std::printf("soak: %d seeds, %d operations, %d faults injected (%s), %d records compared, %zu failing seeds, %d ended "
              "at the workspace's area limit\n",
              seeds, count.operations, count.faults, kinds.c_str(), count.recordsCompared, failing.size(), atLimit);
  std::fflush(stdout);
}

}  // namespace
}  // namespace Vorna::CloudTesting
