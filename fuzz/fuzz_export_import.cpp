// A data export a user imports: the input as "AppData.json", imported into a small workspace on an
// in-memory store. A refused file gives one of the import's own errors and leaves the stored
// records, the four shared collections and the undo stack exactly as they were.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Firebase/Storage/StorageClient.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/WorkspaceLimitError.hpp"
#include "app/Sources/Data/SwiftData/GeneralSettingsDatabase.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/UndoManagerBox.hpp"
#include "app/Sources/Data/SwiftData/SDSchemaV1.hpp"
#include "app/Sources/Data/SwiftData/SectionManagerError.hpp"
#include "app/Sources/Data/SwiftData/SettingsDataTransferError.hpp"
#include "app/Sources/Data/SwiftData/SwiftDataTaskError.hpp"
#include "fuzz/FuzzSupport.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/NotificationCenter.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Persistence/ModelConfiguration.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"
#include "platform/Undo/UndoManager.hpp"

namespace {

using namespace Vorna;

Platform::Async<void> nothing() { co_return; }

// A workspace of one area, two projects, a section and two tasks, stored and shared as a loaded
// program holds them, with an undo manager that already has one step.
struct Workspace {
  Platform::SharedTesting::TemporaryHome home;
  Platform::TestMainLoop loop;
  std::shared_ptr<ModelActorDatabase> db = std::make_shared<ModelActorDatabase>(
      Platform::ModelContainer(SDSchemaV1::schema(), Platform::ModelConfiguration::inMemory()));
  Platform::NotificationCenter center;
  std::shared_ptr<Platform::UndoManager> undo = std::make_shared<Platform::UndoManager>(center);
  GeneralSettingsDatabase transfer = GeneralSettingsDatabase::live();

  template <class T>
  T await(Platform::Async<T> op) {
    return loop.runToCompletion(std::move(op));
  }

  // The dependencies in force before: the store and its clients go with the workspace, while
  // the loop they run on still exists.
  Platform::DependencyValues previous = Platform::DependencyValues::processDefault();

  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;
  ~Workspace() { Platform::DependencyValues::setProcessDefault(previous); }

  Workspace() {
    auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::test);
    values.set<SwiftDataKey>(db);
    values.set<Platform::DateKey>(Platform::DateGenerator([ticks = std::make_shared<int>(0)] {
      return Platform::Date(700'000'000 + ++*ticks);
    }));
    // The live cloud clients send nothing while nobody is signed in, as here.
    values.set<FirestoreClientKey>(FirestoreClientKey::liveValue());
    values.set<FirebaseAuthClientKey>(FirebaseAuthClientKey::liveValue());
    values.set<StorageClientKey>(StorageClientKey::liveValue());
    values.set<AppTrackerKey>(AppTrackerKey::liveValue());
    Platform::DependencyValues::setProcessDefault(values);

    await(db->setUndoManager({undo}));
    await(db->addArea(ZelCore::Area("0000FF", "", "tray", "A1", 1, true, false, "Area")));
    await(db->addProject(ZelCore::Project("A1", false, "FF0000", std::nullopt, "", "folder", "P1", 0, false, false,
                                          "", {}, "Project")));
    await(db->addProject(ZelCore::Project("noArea", false, "FF0000", std::nullopt, "", "folder", "P2", 1, false,
                                          false, "", {}, "Loose")));
    await(db->addSection(ZelCore::ProjectSection("00FF00", false, "S1", 0, false, "P1", "Section")));
    ZelCore::TaskDo task;
    task.id = "T1";
    task.projectID = "P1";
    task.sectionID = "S1";
    task.title = "Stored";
    await(db->addTask(task));
    task.id = "T2";
    task.projectID = "inbox";
    task.sectionID = "inbox";
    await(db->addTask(task));
    Platform::Shared(SharedKeys::allAreas).set(Platform::IdentifiedArray<ZelCore::Area>(await(db->fetchAreas())));
    Platform::Shared(SharedKeys::allProjects).set(Platform::IdentifiedArray<ZelCore::Project>(await(db->fetchProjects())));
    Platform::Shared(SharedKeys::allSections).set(Platform::IdentifiedArray<ZelCore::ProjectSection>(await(db->fetchSections())));
    Platform::Shared(SharedKeys::allTasks).set(Platform::IdentifiedArray<ZelCore::TaskDo>(await(db->fetchAllTasks())));
    undo->registerUndo({.undo = nothing, .redo = nothing});
    undo->setActionName("Earlier Step");
    loop.runUntilIdle();
  }

  // Every field of every stored record and shared element, and the undo stack.
  std::string snapshot() {
    std::string text;
    for (const auto& a : await(db->fetchAreas())) text += a.toJson().dump() + "\n";
    for (const auto& p : await(db->fetchProjects())) text += p.toJson().dump() + "\n";
    for (const auto& s : await(db->fetchSections())) text += s.toJson().dump() + "\n";
    for (const auto& t : await(db->fetchAllTasks())) text += t.toJson().dump() + "\n";
    text += "shared\n";
    for (const auto& a : Platform::Shared(SharedKeys::allAreas).value()) text += a.toJson().dump() + "\n";
    for (const auto& p : Platform::Shared(SharedKeys::allProjects).value()) text += p.toJson().dump() + "\n";
    for (const auto& s : Platform::Shared(SharedKeys::allSections).value()) text += s.toJson().dump() + "\n";
    for (const auto& t : Platform::Shared(SharedKeys::allTasks).value()) text += t.toJson().dump() + "\n";
    text += "undo " + std::to_string(undo->canUndo()) + " " + undo->undoActionName() + " " +
            std::to_string(undo->canRedo()) + " " + std::to_string(undo->groupingLevel()) + "\n";
    return text;
  }
};

std::optional<Workspace> workspace;

// Whether the failure is one of the import's own: the file refused, or a record it cannot hold.
bool isImportError(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const SettingsDataTransferError&) {
    return true;
  } catch (const SectionManagerError&) {
    return true;
  } catch (const SwiftDataTaskError&) {
    return true;
  } catch (const WorkspaceLimitError&) {
    return true;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fuzz: the import failed with: %s\n", error.what());
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Vorna::Fuzz::privateHome();
  workspace.emplace();
  // Before the shared keys' registry, which the workspace made and which would go first.
  std::atexit([] { workspace.reset(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = workspace->home.path() / "AppData.json";
  Vorna::Fuzz::writeFile(file, Vorna::Fuzz::text(data, size));
  const auto before = workspace->snapshot();
  std::exception_ptr failure;
  try {
    workspace->await(workspace->transfer.importData(file));
  } catch (...) {
    failure = std::current_exception();
  }
  workspace->loop.runUntilIdle();
  if (!failure) {
    // The next input starts from the small workspace again, so runs do not grow without end.
    workspace.reset();
    workspace.emplace();
    return 0;
  }
  Vorna::Fuzz::check(isImportError(failure), "a refused import gives one of the import's own errors");
  if (workspace->snapshot() != before) {
    std::fprintf(stderr, "fuzz: before:\n%s\nafter:\n%s\n", before.c_str(), workspace->snapshot().c_str());
    Vorna::Fuzz::broken("a refused import leaves the store, the shared collections and the undo stack as they were");
  }
  return 0;
}
