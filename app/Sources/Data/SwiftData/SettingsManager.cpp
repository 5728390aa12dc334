#include "app/Sources/Data/SwiftData/GeneralSettingsDatabase.hpp"

#include <sys/stat.h>

#include <set>
#include <string>

#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Data/SwiftData/AreaDatabase.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ExportedDataV1.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"
#include "app/Sources/Data/SwiftData/SectionManagerError.hpp"
#include "app/Sources/Data/SwiftData/SettingsDataTransferError.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/SwiftData/WorkspaceLimitValidator.hpp"
#include "platform/Base/AppPaths.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

const Platform::Logger& transferLogger() {
  static const Platform::Logger logger{"SettingsDataTransfer"};
  return logger;
}

// The export holds the user's whole workspace in clear text, so it goes into a folder of the
// user's own cache that nobody else may enter, never into the shared temporary folder.
std::filesystem::path exportFolder() {
  auto folder = Platform::AppPaths::cacheDirectory() / "Export";
  std::filesystem::create_directories(folder);
  if (::chmod(folder.c_str(), 0700) != 0) {
    throw Platform::FileError(folder, "cannot make the folder private");
  }
  return folder;
}

std::optional<std::filesystem::path> exportData() {
  try {
    ExportedDataV1 data;
    data.version = 1;
    for (const auto& area : Platform::Shared(SharedKeys::allAreas).value()) {
      data.areas.push_back(SDArea::initFromArea(area));
    }
    for (const auto& project : Platform::Shared(SharedKeys::allProjects).value()) {
      data.projects.push_back(SDProject::initFromProject(project));
    }
    for (const auto& section : Platform::Shared(SharedKeys::allSections).value()) {
      data.sections.push_back(SDProjectSection::initFromSection(section));
    }
    for (const auto& task : Platform::Shared(SharedKeys::allTasks).value()) {
      data.tasks.push_back(SDTaskDo::initFromTaskDo(task));
    }
    const auto text = data.toJson().dump(2);
    const auto file = exportFolder() / "AppData.json";
    // Atomic: a new file is made 0600, and a failed write never leaves half an export behind.
    Platform::writeFileAtomically(file, text);
    if (::chmod(file.c_str(), 0600) != 0) {
      throw Platform::FileError(file, "cannot make the file private");
    }
    return file;
  } catch (const std::exception& error) {
    transferLogger().error("Error exporting app data: {}", Platform::priv(error.what()));
    return std::nullopt;
  }
}

// The file's version-1 content, or the reason it is refused.
ExportedData readExport(const std::filesystem::path& file) {
  const auto bytes = Platform::readFileIfExists(file);
  if (!bytes) throw Platform::FileError(file, "the file does not exist");
  Platform::Json json;
  try {
    json = Platform::parseJson(*bytes);
  } catch (const std::exception& error) {
    throw SettingsDataTransferError(SettingsDataTransferError::Code::notAnExport, error.what());
  }
  if (!json.is_object() || !json.contains("version") || !json["version"].is_number_integer()) {
    transferLogger().error("Invalid app data import file format or missing version");
    throw SettingsDataTransferError(SettingsDataTransferError::Code::notAnExport);
  }
  const auto version = json["version"].get<std::int64_t>();
  if (version != 1) {
    transferLogger().error("Unsupported app data import version {}", Platform::pub(version));
    throw SettingsDataTransferError(SettingsDataTransferError::Code::unsupportedVersion,
                                    "version " + std::to_string(version));
  }
  try {
    return ExportedDataV1::decode(json).toCoreValues();
  } catch (const std::exception& error) {
    throw SettingsDataTransferError(SettingsDataTransferError::Code::notAnExport, error.what());
  }
}

void refuseEncrypted(bool isEncrypted, const std::string& id) {
  if (isEncrypted) throw SettingsDataTransferError(SettingsDataTransferError::Code::encryptedRecord, id);
}

Platform::Async<void> importData(std::filesystem::path file) {
  // Linux has no per-file access grants for a picked file: it is read directly.
  auto data = readExport(file);

  // Every record is checked before the first one is written.
  for (const auto& area : data.areas) refuseEncrypted(area.isEncrypted, area.id);
  for (const auto& project : data.projects) refuseEncrypted(project.isEncrypted, project.id);
  for (const auto& section : data.sections) refuseEncrypted(section.isEncrypted, section.id);
  for (const auto& task : data.tasks) refuseEncrypted(task.isEncrypted, task.id);

  // The records become the signed-in user's, whoever exported them.
  auto asking = Platform::Dependency<FirebaseAuthClientKey>{}()->currentUserID();
  const auto userID = (co_await std::move(asking)).value_or("");
  for (auto& area : data.areas) area.userID = userID;
  for (auto& project : data.projects) project.userID = userID;
  for (auto& section : data.sections) section.userID = userID;
  for (auto& task : data.tasks) task.userID = userID;
  // The built-in area heads every export but is never stored.
  std::erase_if(data.areas, [](const ZelCore::Area& area) { return area.id == AreaDatabase::noAreaID; });

  // A section needs its project: in the file, in the store, or the inbox.
  std::set<std::string> projectIDs;
  for (const auto& project : data.projects) projectIDs.insert(project.id);
  const auto db = Platform::Dependency<SwiftDataKey>{}();
  for (const auto& section : data.sections) {
    if (section.projectID == "inbox" || projectIDs.contains(section.projectID)) continue;
    auto looking = db->fetchProject(section.projectID);
    if (!co_await std::move(looking)) throw SectionManagerError(SectionManagerError::Code::invalidProjectID);
    projectIDs.insert(section.projectID);
  }

  auto areasChecking = WorkspaceLimitValidator::validateAreaCount(data.areas);
  co_await std::move(areasChecking);
  auto projectsChecking = WorkspaceLimitValidator::validateProjectsPerArea(data.projects);
  co_await std::move(projectsChecking);
  auto tasksChecking = WorkspaceLimitValidator::validateTasksPerProject(data.tasks);
  co_await std::move(tasksChecking);

  // Parents before children, each list in file order, every item under its own id and index.
  const auto stores = Platform::Dependency<DataManagerKey>{}();
  for (auto& area : data.areas) {
    auto adding = stores.areaDB->addArea(std::move(area));
    co_await std::move(adding);
  }
  for (auto& project : data.projects) {
    auto adding = stores.projectDB->addProject(std::move(project));
    co_await std::move(adding);
  }
  for (auto& section : data.sections) {
    auto adding = stores.sectionDB->upsertSection(std::move(section));
    co_await std::move(adding);
  }
  for (auto& task : data.tasks) {
    const auto id = task.id;
    const auto projectID = task.projectID;
    const auto sectionID = task.sectionID;
    auto adding = stores.taskDB->addTaskUndoable(id, std::move(task), projectID, sectionID, true);
    co_await std::move(adding);
  }
}

}  // namespace

GeneralSettingsDatabase GeneralSettingsDatabase::live() {
  return GeneralSettingsDatabase{
      .exportData = [] { return Vorna::exportData(); },
      .importData = [](std::filesystem::path file) { return Vorna::importData(std::move(file)); },
  };
}

}  // namespace Vorna
