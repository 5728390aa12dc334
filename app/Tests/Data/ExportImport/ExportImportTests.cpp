#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "app/Sources/Data/Models/WorkspaceLimitError.hpp"
#include "app/Sources/Data/SwiftData/GeneralSettingsDatabase.hpp"
#include "app/Sources/Data/SwiftData/SectionManagerError.hpp"
#include "app/Sources/Data/SwiftData/SettingsDataTransferError.hpp"
#include "app/Tests/Data/WorkspaceManagers/WorkspaceTestSupport.hpp"
#include "platform/Base/AppPaths.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Log/LogRecorder.hpp"

namespace {

using Vorna::SharedKeys::allAreas;
using Vorna::SharedKeys::allProjects;
using Vorna::SharedKeys::allSections;
using Vorna::SharedKeys::allTasks;
using Vorna::Testing::WorkspaceFixture;

unsigned permissions(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 0777u;
}

struct ExportImport : WorkspaceFixture {
  Vorna::GeneralSettingsDatabase transfer = Vorna::GeneralSettingsDatabase::live();

  // What the store holds of the four exported kinds, in the store's order, with every field.
  std::string storeSnapshot() {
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
    await(db->addSection(makeSection("S1", "P1", -1024)));
    await(db->addSection(makeSection("S2", "P1", 2048)));
    auto task = makeTask("T1", "P1", "S1", 4096);
    task.notes = "notes ü";
    task.tags = {"x"};
    task.deadline = Platform::Date(650'000'000.5);
    task.priority = 3;
    await(db->addTask(task));
    await(db->addTask(makeTask("T2", "P1", "S1", -5)));
    await(db->addTask(makeTask("T3", "P2", "P2", 0)));
    await(db->addTask(makeTask("T4", "inbox", "inbox", 7)));
    Platform::Shared(allAreas).set(await(areas.fetchAllAreas()));
    Platform::Shared(allProjects).set(await(projects.fetchAllProjects()));
    Platform::Shared(allSections).set(await(sections.fetchAllSections()));
    Platform::Shared(allTasks).set(await(tasks.fetchAllTasks()));
    loop.runUntilIdle();
  }

  void wipe() { await(users.deleteAllLocalData()); }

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
  EXPECT_EQ(permissions(file->parent_path()), 0700u);
  EXPECT_EQ(permissions(*file), 0600u);
  EXPECT_EQ(transfer.exportData(), file);  // a second export replaces the first

  const auto json = Platform::parseJson(*Platform::readFileIfExists(*file));
  EXPECT_EQ(json["version"], 1);
  EXPECT_EQ(json["areas"][0]["id"], "noArea");
  EXPECT_EQ(json["areas"][0]["title"], "No Area");
  EXPECT_EQ(json["tasks"].size(), 4u);

  wipe();
  EXPECT_TRUE(storeSnapshot().empty());
  await(transfer.importData(*file));
  EXPECT_EQ(storeSnapshot(), before);
  EXPECT_FALSE(await(db->fetchArea("noArea")));  // the built-in area is never stored
  EXPECT_EQ(Platform::Shared(Vorna::SharedKeys::selectedTask).value(), "T1");  // the file's last task
  EXPECT_EQ(idsOf(allAreas), "A1 A2");
  EXPECT_EQ(idsOf(allSections), "S1 S2");
  EXPECT_EQ(idsOf(allTasks), "T2 T3 T4 T1");
}

TEST_F(ExportImport, ImportedRecordsBecomeTheSignedInUsersAndMergeByID) {
  seedWorkspace();
  const auto file = transfer.exportData();
  auto projectP1 = await(db->fetchProject("P1"));
  projectP1->title = "Local title";
  await(db->updateProject(*projectP1, false));
  auth->user = "me";
  await(transfer.importData(*file));
  EXPECT_EQ(await(db->fetchAreas()).size(), 2u);
  EXPECT_EQ(await(db->fetchProject("P1"))->title, "Project P1");
  EXPECT_EQ(await(db->fetchProject("P1"))->userID, "me");
}

TEST_F(ExportImport, FilesThatAreNoReadableExportAreRefusedAndChangeNothing) {
  seedWorkspace();
  const auto before = storeSnapshot();
  const auto exported = Platform::parseJson(*Platform::readFileIfExists(*transfer.exportData()));
  const auto variant = [&](auto change) {
    auto json = exported;
    change(json);
    return json.dump();
  };
  using Code = Vorna::SettingsDataTransferError::Code;
  struct Case {
    const char* name;
    std::string text;
    std::optional<Code> code;  // none: another error type
  };
  const std::vector<Case> cases{
      {"not JSON", "{ nope", Code::notAnExport},
      {"an array", "[1, 2]", Code::notAnExport},
      {"version as text", R"({"version": "1"})", Code::notAnExport},
      {"version 2", variant([](auto& j) { j["version"] = 2; }), Code::unsupportedVersion},
      {"version 3", variant([](auto& j) { j["version"] = 3; }), Code::unsupportedVersion},
      {"no areas", variant([](auto& j) { j.erase("areas"); }), Code::notAnExport},
      {"an encrypted task", variant([](auto& j) { j["tasks"][1]["isEncrypted"] = true; }), Code::encryptedRecord},
      {"an encrypted area", variant([](auto& j) { j["areas"][1]["isEncrypted"] = true; }), Code::encryptedRecord},
      {"a section without its project",
       variant([](auto& j) {
         auto orphan = j["sections"][0];
         orphan["id"] = "orphan";
         orphan["projectID"] = "nowhere";
         j["sections"].push_back(orphan);
         j["tasks"][0]["id"] = "fresh";
       }),
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = writeImportFile(c.text);
    log->take();
    try {
      await(transfer.importData(file));
      ADD_FAILURE() << "imported";
    } catch (const Vorna::SettingsDataTransferError& error) {
      EXPECT_EQ(error.code(), c.code);
      EXPECT_FALSE(std::string(error.what()).empty());
    } catch (const Vorna::SectionManagerError&) {
      EXPECT_FALSE(c.code);
    }
    EXPECT_EQ(storeSnapshot(), before);
    EXPECT_TRUE(log->take().empty());  // nothing uploaded or counted
  }
  EXPECT_THROW(await(transfer.importData(home.path() / "missing.json")), Platform::FileError);
}

TEST_F(ExportImport, TheLimitsAreCheckedBeforeAnythingIsCreated) {
  std::string areasJson;
  for (int i = 0; i < 26; ++i) {
    areasJson += (i ? "," : "") + std::string(R"({"id": "a)") + std::to_string(i) + R"(", "index": 1})";
  }
  const auto file = writeImportFile(R"({"version": 1, "tasks": [], "sections": [], "projects": [{"id": "p", "index": 0}], "areas": [)" +
                                    areasJson + "]}");
  EXPECT_THROW(await(transfer.importData(file)), Vorna::WorkspaceLimitError);
  EXPECT_TRUE(await(db->fetchAreas()).empty());
  EXPECT_TRUE(await(db->fetchProjects()).empty());
}

TEST_F(ExportImport, AFailedExportIsLoggedAndGivesNothing) {
  // A file where the export folder should be: the folder cannot be made.
  std::filesystem::create_directories(Platform::AppPaths::cacheDirectory());
  Platform::writeFileAtomically(Platform::AppPaths::cacheDirectory() / "Export", "in the way");
  Platform::LogRecorder recorder;
  EXPECT_FALSE(transfer.exportData());
  const auto entries = recorder.entries("SettingsDataTransfer");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries[0].message.starts_with("Error exporting app data: "));
}

}  // namespace
