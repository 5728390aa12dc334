/*
 * Sends a small workspace out to a JSON file and back in, and checks what the import does to the
 * store, the shared collections, the cloud log, the undo menu and the reminders. Most tests seed
 * the workspace, export it, change the parsed JSON and write it to a new file, then import that.
 * Success and refusal are both judged by text snapshots taken before and after, so a snapshot has
 * to be taken before the import starts. The recurring rule is all or nothing: a file that is
 * refused, or an import that fails half-way, leaves everything as it was.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include <sys/stat.h>

#include <filesystem>

#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/WorkspaceLimitError.hpp"
#include "app/Sources/Data/SwiftData/GeneralSettingsDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDArea.hpp"
#include "app/Sources/Data/SwiftData/SectionManagerError.hpp"
#include "app/Sources/Data/SwiftData/SettingsDataTransferError.hpp"
#include "app/Sources/Data/SwiftData/SwiftDataTaskError.hpp"
#include "app/Sources/Notifications/NotificationManager.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "app/Tests/Data/WorkspaceManagers/WorkspaceTestSupport.hpp"
#include "platform/Base/AppPaths.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Concurrency/NotificationCenter.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/Undo/UndoManager.hpp"

namespace {

using Vorna::SharedKeys::allAreas;
using Vorna::SharedKeys::allProjects;
using Vorna::SharedKeys::allSections;
using Vorna::SharedKeys::allTasks;
using Vorna::Testing::WorkspaceFixture;

// The struct starts zeroed, so if stat fails the result is 0 and the caller's comparison fails as
// well as the check in here.
unsigned permissions(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 0777u;
}

struct ExportImport : WorkspaceFixture {
  Vorna::GeneralSettingsDatabase transfer = Vorna::GeneralSettingsDatabase::live();

  // What the store holds of the four exported kinds, in the store's order, with every field.
  std::string storeSnapshot() {
    // Areas, projects, sections and tasks go in as one JSON line per record, so two snapshots are
    // equal only if the records, their fields and their order are. Fields that a correct import
    // may change are set to a fixed value on a copy first.
    std::string text;
    for (auto a : await(db->fetchAreas())) {
      a.hadChanges = true;  // an area's upload flag is not part of the export
      text += a.toJson().dump() + "\n";
    }
    for (const auto& p : await(db->fetchProjects())) text += p.toJson().dump() + "\n";
    for (const auto& s : await(db->fetchSections())) text += s.toJson().dump() + "\n";
    const auto storedTasks = await(tasks.fetchAllTasks());  // by index: the store's own order is insertion
    for (const auto& t : storedTasks) {
      auto copy = t;
      copy.updatedAt.reset();  // the import saves each task anew
      copy.hadChanges = false;
      text += copy.toJson().dump() + "\n";
    }
    return text;
  }

  // A workspace loaded the way the sync engine loads it.
  void seedWorkspace() {
    await(db->addArea(makeArea("A1", 1)));
    await(db->addArea(makeArea("A2", 2)));
    await(db->addProject(makeProject("P1", "A1", 0)));
    await(db->addProject(makeProject("P2", "A2", 0)));
    // The indexes here are uneven and partly negative, so an import that renumbered the records
    // instead of keeping their values would show in the snapshots.
    await(db->addSection(makeSection("S1", "P1", -1024)));
    await(db->addSection(makeSection("S2", "P1", 2048)));
    auto task = makeTask("T1", "P1", "S1", 4096);
    // T1 gets optional fields too, among them a non-ASCII note and a deadline on a half second, so
    // the round trip covers more than ids and positions.
    task.notes = "notes ü";
    task.tags = {"x"};
    task.deadline = Platform::Date(650'000'000.5);
    task.priority = 3;
    await(db->addTask(task));
    await(db->addTask(makeTask("T2", "P1", "S1", -5)));
    // A task outside any section carries its project's id as its section id, here "P2" and below
    // "inbox".
    await(db->addTask(makeTask("T3", "P2", "P2", 0)));
    await(db->addTask(makeTask("T4", "inbox", "inbox", 7)));
    // The shared collections are filled from the store, so this has to follow the last add.
    Platform::Shared(allAreas).set(await(areas.fetchAllAreas()));
    Platform::Shared(allProjects).set(await(projects.fetchAllProjects()));
    Platform::Shared(allSections).set(await(sections.fetchAllSections()));
    Platform::Shared(allTasks).set(await(tasks.fetchAllTasks()));
    // Lets work that the changes above have queued finish, so that it cannot run in the middle of
    // a test's own steps.
    loop.runUntilIdle();
  }

  void wipe() { await(users.deleteAllLocalData()); }

  // The four shared collections, every field of every element.
  std::string sharedSnapshot() {
    // Nothing is evened out here, unlike in storeSnapshot: update times and upload flags count.
    // That suits a check that nothing changed, but not a comparison across a successful import.
    std::string text;
    for (const auto& a : Platform::Shared(allAreas).value()) text += a.toJson().dump() + "\n";
    for (const auto& p : Platform::Shared(allProjects).value()) text += p.toJson().dump() + "\n";
    for (const auto& s : Platform::Shared(allSections).value()) text += s.toJson().dump() + "\n";
    for (const auto& t : Platform::Shared(allTasks).value()) text += t.toJson().dump() + "\n";
    return text;
  }

  // "transfer.<case>", "section.<case>" or "task.<case>".
  static std::string errorCase(const std::exception& error) {
    // The types are tried in turn by dynamic_cast. An exception of some other type gives "other: "
    // and its message, which equals no expected case and so shows up in the failure text.
    if (const auto* e = dynamic_cast<const Vorna::SettingsDataTransferError*>(&error)) {
      return "transfer." + std::string(e->caseName());
    }
    if (const auto* e = dynamic_cast<const Vorna::SectionManagerError*>(&error)) {
      return "section." + std::string(e->caseName());
    }
    if (const auto* e = dynamic_cast<const Vorna::SwiftDataTaskError*>(&error)) {
      return "task." + std::string(e->caseName());
    }
    return std::string("other: ") + error.what();
  }

  // The name is the same each time, so a second call replaces the first file. Import one before
  // writing the next.
  std::filesystem::path writeImportFile(const std::string& text) {
    const auto file = home.path() / "import.json";
    Platform::writeFileAtomically(file, text);
    return file;
  }
};

TEST_F(ExportImport, AWorkspaceRoundTripsWithItsIdsAndOrder) {
  seedWorkspace();
  const auto before = storeSnapshot();

  const auto file = transfer.exportData();
  ASSERT_TRUE(file);
  EXPECT_EQ(file->filename(), "AppData.json");
  // The folder is closed to other users as well as the file, so they can neither list nor open the
  // export.
  EXPECT_EQ(permissions(file->parent_path()), 0700u);
  EXPECT_EQ(permissions(*file), 0600u);
  EXPECT_EQ(transfer.exportData(), file);  // a second export replaces the first

  const auto json = Platform::parseJson(*Platform::readFileIfExists(*file));
  EXPECT_EQ(json["version"], 1);
  // The built-in area leads the exported list although the store does not hold it, so the user's
  // own areas begin at position 1.
  EXPECT_EQ(json["areas"][0]["id"], "noArea");
  EXPECT_EQ(json["areas"][0]["title"], "No Area");
  EXPECT_EQ(json["tasks"].size(), 4u);

  // The sign-out wipe removes the export too: the user keeps a copy of it elsewhere.
  const auto kept = home.path() / "kept.json";
  std::filesystem::copy_file(*file, kept);
  wipe();
  // Proves that the store is really empty, so what the comparison after the import finds can only
  // come from the file.
  EXPECT_TRUE(storeSnapshot().empty());
  EXPECT_FALSE(std::filesystem::exists(*file));
  await(transfer.importData(kept));
  EXPECT_EQ(storeSnapshot(), before);
  EXPECT_FALSE(await(db->fetchArea("noArea")));  // the built-in area is never stored
  EXPECT_EQ(Platform::Shared(Vorna::SharedKeys::selectedTask).value(), "T1");  // the file's last task
  EXPECT_EQ(idsOf(allAreas), "A1 A2");
  EXPECT_EQ(idsOf(allSections), "S1 S2");
  // Tasks are in index order: T2 at -5, T3 at 0, T4 at 7 and T1 at 4096. That also makes T1 the
  // last task in the file, the one selected above.
  EXPECT_EQ(idsOf(allTasks), "T2 T3 T4 T1");
}

TEST_F(ExportImport, ImportedRecordsBecomeTheSignedInUsersAndMergeByID) {
  seedWorkspace();
  const auto file = transfer.exportData();
  auto projectP1 = await(db->fetchProject("P1"));
  // Changed after the export, so the store and the file now disagree about P1. The import has to
  // bring back the file's "Project P1".
  projectP1->title = "Local title";
  await(db->updateProject(*projectP1, false));
  // The user changes between export and import; the imported project must carry this id whatever
  // the file says.
  auth->user = "me";
  await(transfer.importData(*file));
  // Still two areas: the records in the file matched the stored ones by id and did not add copies.
  EXPECT_EQ(await(db->fetchAreas()).size(), 2u);
  EXPECT_EQ(await(db->fetchProject("P1"))->title, "Project P1");
  EXPECT_EQ(await(db->fetchProject("P1"))->userID, "me");
}

TEST_F(ExportImport, FilesThatAreNoReadableExportAreRefusedAndChangeNothing) {
  seedWorkspace();
  const auto before = storeSnapshot();
  const auto sharedBefore = sharedSnapshot();
  const auto exported = Platform::parseJson(*Platform::readFileIfExists(*transfer.exportData()));
  // Each change works on its own copy of the export, so no case can see what another did to it.
  const auto variant = [&](auto change) {
    auto json = exported;
    change(json);
    return json.dump();
  };
  // The exported records by id.
  const auto record = [](Platform::Json& json, const char* list, const char* id) -> Platform::Json& {
    // Returns a reference into the given JSON, so assigning to the result edits the file to be. An
    // unknown id throws, which keeps a mistyped case from importing an unchanged export.
    for (auto& element : json[list]) {
      if (element["id"] == id) return element;
    }
    throw std::logic_error(std::string("no record ") + id);
  };
  const auto twice = [&](const char* list, const char* id) {
    // The copy goes to the end of the list, so the two records with one id are not necessarily
    // neighbours.
    return variant([&](Platform::Json& j) { j[list].push_back(record(j, list, id)); });
  };
  struct Case {
    const char* name;
    std::string text;
    const char* error;  // the error's type and case
  };
  // Each row breaks the export in one respect and names the error that must win. Position 1 among
  // the areas is a stored one, since the built-in area is at 0. Where only T3's project becomes
  // "nowhere", its section id "P2" no longer fits either, yet the project error is the one
  // expected.
  const std::vector<Case> cases{
      {"not JSON", "{ nope", "transfer.notAnExport"},
      {"an array", "[1, 2]", "transfer.notAnExport"},
      {"version as text", R"({"version": "1"})", "transfer.notAnExport"},
      {"version 2", variant([](auto& j) { j["version"] = 2; }), "transfer.unsupportedVersion"},
      {"version 3", variant([](auto& j) { j["version"] = 3; }), "transfer.unsupportedVersion"},
      {"no areas", variant([](auto& j) { j.erase("areas"); }), "transfer.notAnExport"},
      {"an encrypted task", variant([](auto& j) { j["tasks"][1]["isEncrypted"] = true; }), "transfer.encryptedRecord"},
      {"an encrypted area", variant([](auto& j) { j["areas"][1]["isEncrypted"] = true; }), "transfer.encryptedRecord"},
      {"a section without its project",
       variant([](auto& j) {
         auto orphan = j["sections"][0];
         orphan["id"] = "orphan";
         orphan["projectID"] = "nowhere";
         j["sections"].push_back(orphan);
         // The file now also holds a task that the store lacks, so the snapshot would show it if
         // tasks were created before the section was refused.
         j["tasks"][0]["id"] = "fresh";
       }),
       "section.invalidProjectID"},
      {"a section on the completed list",
       variant([&](Platform::Json& j) { record(j, "sections", "S2")["projectID"] = "completed"; }),
       "section.invalidProjectID"},
      {"a section on the deleted list",
       variant([&](Platform::Json& j) {
         // Copied under the new id "S9", so this tries to create a section on a special list,
         // while the case before moves the stored S2 to one.
         auto section = record(j, "sections", "S2");
         section["id"] = "S9";
         section["projectID"] = "deleted";
         j["sections"].push_back(section);
       }),
       "section.invalidProjectID"},
      {"a task whose project is nowhere",
       variant([&](Platform::Json& j) {
         auto& task = record(j, "tasks", "T3");
         task["id"] = "T9";
         // Both ids change together, which keeps this a task outside any section, and the unknown
         // project is the only thing wrong with it.
         task["projectID"] = task["sectionID"] = "nowhere";
       }),
       "task.invalidProjectID"},
      {"a stored task moved to a project that is nowhere",
       variant([&](Platform::Json& j) { record(j, "tasks", "T3")["projectID"] = "nowhere"; }),
       "task.invalidProjectID"},
      {"a task in a section of another project",
       variant([&](Platform::Json& j) { record(j, "tasks", "T3")["sectionID"] = "S1"; }), "task.invalidSectionID"},
      {"a task in a section that is nowhere",
       variant([&](Platform::Json& j) { record(j, "tasks", "T1")["sectionID"] = "nowhere"; }),
       "task.invalidSectionID"},
      {"a project in an area that is nowhere",
       variant([&](Platform::Json& j) { record(j, "projects", "P2")["areaID"] = "nowhere"; }),
       "transfer.unknownArea"},
      {"a task twice", twice("tasks", "T2"), "transfer.duplicateRecord"},
      {"a section twice", twice("sections", "S1"), "transfer.duplicateRecord"},
      {"a project twice", twice("projects", "P1"), "transfer.duplicateRecord"},
      {"an area twice", twice("areas", "A2"), "transfer.duplicateRecord"},
      {"a task too large for one cloud record",
       variant([&](Platform::Json& j) { record(j, "tasks", "T4")["notes"] = std::string(800'000, 'n'); }),
       "transfer.recordTooLarge"},
  };
  // The workspace is seeded once for all rows. That works because every row has to leave it
  // untouched; if one does not, the rows after it fail too.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = writeImportFile(c.text);
    // Taking the log empties it, so the check at the end of the row sees only calls made by this
    // import.
    log->take();
    try {
      await(transfer.importData(file));
      ADD_FAILURE() << "imported";
    } catch (const std::exception& error) {
      EXPECT_EQ(errorCase(error), c.error) << error.what();
      EXPECT_FALSE(std::string(error.what()).empty());
    }
    EXPECT_EQ(storeSnapshot(), before);
    EXPECT_EQ(sharedSnapshot(), sharedBefore);
    EXPECT_TRUE(log->take().empty());  // nothing uploaded or counted
  }
  // A file that is not there fails on reading, before its contents can be judged, and so gives a
  // file error instead of a transfer error.
  EXPECT_THROW(await(transfer.importData(home.path() / "missing.json")), Platform::FileError);
}

// The duplicate's id is named, so the user can find it in the file.
TEST_F(ExportImport, ADuplicateIsRefusedWithItsID) {
  // T7 stands first and third with T8 between, so comparing neighbours would miss it. The tasks
  // have nothing but ids: the duplicate has to be reported before missing fields matter.
  const auto file = writeImportFile(
      R"({"version": 1, "areas": [], "projects": [], "sections": [], "tasks": [{"id": "T7"}, {"id": "T8"}, {"id": "T7"}]})");
  try {
    await(transfer.importData(file));
    ADD_FAILURE() << "imported";
  } catch (const Vorna::SettingsDataTransferError& error) {
    EXPECT_EQ(error.code(), Vorna::SettingsDataTransferError::Code::duplicateRecord);
    EXPECT_THAT(error.what(), testing::HasSubstr("T7"));
  }
  // T8 is not a duplicate, but it must not be created either.
  EXPECT_TRUE(await(db->fetchAllTasks()).empty());
}

// Whether the store holds changes it has not written to its file yet.
Platform::Async<void> notePending(std::shared_ptr<Vorna::ModelActorDatabase> db, std::shared_ptr<std::optional<bool>> seen) {
  // The answer goes out through the shared pointer because the coroutine has no result. Both
  // pointers are taken by value, so the coroutine keeps their objects alive while it is suspended.
  auto reading = db->run([](Platform::ModelContext& c) { return c.hasChanges(); });
  seen->emplace(co_await std::move(reading));
}

// For a hook that has to return a coroutine but has nothing to wait for.
Platform::Async<void> nothing() { co_return; }

// A store failure part-way (here the upload of a new project, after the areas and the first
// projects were written) takes every change back: the store and the shared collections are as
// before and the undo menu has no step. Until the end nothing reached the store's file: the
// import is one transaction.
TEST_F(ExportImport, AFailureInTheMiddleOfTheWritesLeavesEverythingAsBefore) {
  seedWorkspace();
  Platform::NotificationCenter center;
  const auto undoManager = std::make_shared<Platform::UndoManager>(center);
  // Set before the import, so that any step the import registered would show in the checks at the
  // end.
  await(db->setUndoManager({undoManager}));
  auto json = Platform::parseJson(*Platform::readFileIfExists(*transfer.exportData()));
  // The four new records hang together: A3 holds P3, P3 holds S3 and S3 holds T5. Each is unknown
  // to the store, so any of them left behind would change the snapshot.
  json["areas"].push_back(Vorna::SDArea::initFromArea(makeArea("A3", 3)).toJson());
  auto newProject = Vorna::SDProject::initFromProject(makeProject("P3", "A3", 0)).toJson();
  json["projects"].push_back(newProject);
  json["sections"].push_back(Vorna::SDProjectSection::initFromSection(makeSection("S3", "P3", 0)).toJson());
  json["tasks"].push_back(Vorna::SDTaskDo::initFromTaskDo(makeTask("T5", "P3", "S3", 0)).toJson());
  for (auto& project : json["projects"]) {
    // A change to a stored record as well as the new ones: undoing the import has to restore the
    // old title and not merely delete what was added.
    if (project["id"] == "P1") project["title"] = "Renamed by the file";
  }
  const auto file = writeImportFile(json.dump());
  const auto before = storeSnapshot();
  const auto sharedBefore = sharedSnapshot();
  // The cloud look-up of P2 fails, after the areas and P1 were written.
  const auto midway = std::make_shared<std::optional<bool>>();
  projectCloud->beforeAnswer = [db = db, midway](std::string id) {
    // Only the first look-up of P2 fails. Once midway has a value, later ones go through, as do
    // those of every other project.
    if (id != "P2" || *midway) return nothing();
    // The pointers are passed as parameters and not captured, because parameters are copied into
    // the coroutine. Captures would live in the lambda object, which is gone when this statement
    // ends, while the coroutine may still be suspended.
    return [](auto db, auto midway) -> Platform::Async<void> {
      // The store is asked before the throw, while the import is still under way; afterwards its
      // changes would already be taken back.
      co_await notePending(db, midway);
      throw std::runtime_error("look-up failed");
    }(db, midway);
  };
  log->take();
  // A successful import selects a task from the file, so the selection is given a known value here
  // to show that the failed one leaves it alone.
  Platform::Shared(Vorna::SharedKeys::selectedTask).set(std::string("T2"));

  EXPECT_THROW(await(transfer.importData(file)), std::runtime_error);
  projectCloud->beforeAnswer = nullptr;
  // The optional is still empty if the hook never reached P2, and then this comparison fails too.
  EXPECT_EQ(*midway, true);  // the areas and P1 were written, but not yet saved
  // Nothing of the failed import went to the cloud, so no pull brings it back.
  for (const auto& call : log->take()) {
    // Look-ups in the cloud may well be in the log, so only entries that name an upload are ruled
    // out.
    EXPECT_TRUE(call.find("Upload") == std::string::npos && !call.starts_with("upload ")) << call;
  }
  EXPECT_EQ(storeSnapshot(), before);
  EXPECT_EQ(sharedSnapshot(), sharedBefore);
  EXPECT_EQ(Platform::Shared(Vorna::SharedKeys::selectedTask).value(), "T2");
  // Changes left pending here would be written to the file by the next save, even though the
  // snapshot looks right.
  EXPECT_FALSE(await(db->run([](Platform::ModelContext& c) { return c.hasChanges(); })));
  EXPECT_FALSE(undoManager->canUndo());
  // A group left open would gather the user's later steps into one, so the failed import has to
  // close what it opened.
  EXPECT_EQ(undoManager->groupingLevel(), 0);
}

// The whole import is one step of the undo menu; its tasks' reminders are scheduled as for any
// saved task.
TEST_F(ExportImport, AnImportIsOneUndoStepAndSchedulesItsReminders) {
  Platform::NotificationCenter center;
  const auto undoManager = std::make_shared<Platform::UndoManager>(center);
  await(db->setUndoManager({undoManager}));
  auto reminded = makeTask("T2", "P1", "P1", 1);
  reminded.reminder = at(100'000);
  auto past = makeTask("T3", "P1", "P1", 2);
  // This reminder has long passed, and T1 has none, so T2 is the only task left to be scheduled.
  past.reminder = Platform::Date(1000);
  std::string tasksJson;
  for (const auto& task : {makeTask("T1", "P1", "P1", 0), reminded, past}) {
    // The comma goes before each task but the first, so the text can be put between brackets as it
    // is.
    tasksJson += (tasksJson.empty() ? "" : ",") + Vorna::SDTaskDo::initFromTaskDo(task).toJson().dump();
  }
  // The project lies in "noArea", which is built in, so the file is complete with an empty list of
  // areas.
  const auto file = writeImportFile(R"({"version": 1, "areas": [], "sections": [], "projects": [)" +
                                    Vorna::SDProject::initFromProject(makeProject("P1", "noArea", 0)).toJson().dump() +
                                    R"(], "tasks": [)" + tasksJson + "]}");
  await(transfer.importData(file));

  const auto pending = Platform::Dependency<Vorna::NotificationManagerProvider>{}()->center()->pendingNotificationRequests();
  // An assertion that stops the test, because the next line reads the first element.
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].identifier, "T2");
  EXPECT_EQ(undoManager->undoActionName(), "Import Data");
  // One undo has to take back the project and all three tasks, as the checks below confirm.
  ASSERT_TRUE(await(undoManager->undo()));
  EXPECT_FALSE(undoManager->canUndo());  // one step for the whole file
  EXPECT_TRUE(await(db->fetchAllTasks()).empty());
  EXPECT_TRUE(await(db->fetchProjects()).empty());
}

TEST_F(ExportImport, TheLimitsAreCheckedBeforeAnythingIsCreated) {
  std::string areasJson;
  for (int i = 0; i < 26; ++i) {
    // The ids a0 to a25 differ, so the file is refused for the number of its areas and not for a
    // duplicate.
    areasJson += (i ? "," : "") + std::string(R"({"id": "a)") + std::to_string(i) + R"(", "index": 1})";
  }
  const auto file = writeImportFile(R"({"version": 1, "tasks": [], "sections": [], "projects": [{"id": "p", "index": 0}], "areas": [)" +
                                    areasJson + "]}");
  EXPECT_THROW(await(transfer.importData(file)), Vorna::WorkspaceLimitError);
  EXPECT_TRUE(await(db->fetchAreas()).empty());
  // One project alone is within bounds, but it must not be created either: the limits are judged
  // for the file as a whole.
  EXPECT_TRUE(await(db->fetchProjects()).empty());
}

TEST_F(ExportImport, AFailedExportIsLoggedAndGivesNothing) {
  // A file where the export folder should be: the folder cannot be made.
  std::filesystem::create_directories(Platform::AppPaths::cacheDirectory());
  // A plain file under the folder's name. Its parent directory has to exist before it can be
  // written, hence the step above.
  Platform::writeFileAtomically(Platform::AppPaths::cacheDirectory() / "Export", "in the way");
  Platform::LogRecorder recorder;
  // The failure comes back as an empty optional and not as an exception, so the log line is where
  // the reason can be found.
  EXPECT_FALSE(transfer.exportData());
  const auto entries = recorder.entries("SettingsDataTransfer");
  ASSERT_EQ(entries.size(), 1u);
  // Only the start is compared, as the rest is the text of the underlying error.
  EXPECT_TRUE(entries[0].message.starts_with("Error exporting app data: "));
}

}  // namespace
