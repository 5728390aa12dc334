#include "app/Sources/Data/SwiftData/GeneralSettingsDatabase.hpp"

#include <sys/stat.h>

#include <exception>
#include <map>
#include <set>
#include <string>

#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClientKey.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TaskDocument.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/AreaDatabase.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ExportedDataV1.hpp"
#include "app/Sources/Data/SwiftData/ImportCloudUploads.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"
#include "app/Sources/Data/SwiftData/SectionManagerError.hpp"
#include "app/Sources/Data/SwiftData/SettingsDataTransferError.hpp"
#include "app/Sources/Data/SwiftData/SwiftDataTaskError.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/SwiftData/WorkspaceLimitValidator.hpp"
#include "app/Sources/Data/TaskUtils/TaskReminderSchedulerKey.hpp"
#include "platform/Base/AppPaths.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/WithDependencies.hpp"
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
    return GeneralSettingsDatabase::writeExport(data);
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

// Two records of one kind with the same id would be merged into one in an order nobody chose,
// and the limit checks would count them once.
template <class Record>
void refuseDuplicates(const std::vector<Record>& records) {
  std::set<std::string> seen;
  for (const auto& record : records) {
    if (!seen.insert(record.id).second) {
      throw SettingsDataTransferError(SettingsDataTransferError::Code::duplicateRecord, record.id);
    }
  }
}

// The ids a reference may name: the file's records, then those the store holds (the store is
// asked once per id).
class KnownIDs {
 public:
  template <class Record>
  explicit KnownIDs(const std::vector<Record>& inFile) {
    for (const auto& record : inFile) answers_.emplace(record.id, true);
  }
  // Whether the id is known to exist; nothing while the store has not been asked.
  std::optional<bool> answer(const std::string& id) const {
    const auto found = answers_.find(id);
    return found == answers_.end() ? std::nullopt : std::optional(found->second);
  }
  void remember(const std::string& id, bool exists) { answers_.emplace(id, exists); }

 private:
  std::map<std::string, bool> answers_;
};

// Whether the area (or project) is in the file or stored; `known` is the caller's, awaited at once.
Platform::Async<bool> areaExists(KnownIDs* known, std::string id, std::shared_ptr<ModelActorDatabase> db) {
  if (const auto answer = known->answer(id)) co_return *answer;
  auto looking = db->fetchArea(id);
  const auto stored = co_await std::move(looking);
  known->remember(id, stored.has_value());
  co_return stored.has_value();
}

Platform::Async<bool> projectExists(KnownIDs* known, std::string id, std::shared_ptr<ModelActorDatabase> db) {
  if (const auto answer = known->answer(id)) co_return *answer;
  auto looking = db->fetchProject(id);
  const auto stored = co_await std::move(looking);
  known->remember(id, stored.has_value());
  co_return stored.has_value();
}

// Every reference of the file must lead somewhere before anything is written: a project to an
// area, a section to a project, a task to a project and to a section of that project (or to the
// project's own list). The built-in lists take tasks filed directly in them; of them only the
// inbox has sections.
Platform::Async<void> checkReferences(ExportedData data, std::shared_ptr<ModelActorDatabase> db) {
  KnownIDs areas(data.areas);
  for (const auto& project : data.projects) {
    if (project.areaID.empty() || project.areaID == AreaDatabase::noAreaID) continue;
    auto looking = areaExists(&areas, project.areaID, db);
    if (!co_await std::move(looking)) {
      throw SettingsDataTransferError(SettingsDataTransferError::Code::unknownArea,
                                      project.id + " in " + project.areaID);
    }
  }

  KnownIDs projects(data.projects);
  // Sections by id with their project, from the file and from the store as they are looked up.
  std::map<std::string, std::string> sectionProjects;
  for (const auto& section : data.sections) {
    bool valid = section.projectID == "inbox";
    if (!valid && !ProjectDatabase::isBaseProjectID(section.projectID)) {
      auto looking = projectExists(&projects, section.projectID, db);
      valid = co_await std::move(looking);
    }
    if (!valid) throw SectionManagerError(SectionManagerError::Code::invalidProjectID);
    sectionProjects.emplace(section.id, section.projectID);
  }

  for (const auto& task : data.tasks) {
    if (!ProjectDatabase::isBaseProjectID(task.projectID)) {
      auto looking = projectExists(&projects, task.projectID, db);
      if (!co_await std::move(looking)) throw SwiftDataTaskError(SwiftDataTaskError::Code::invalidProjectID);
    }
    if (task.sectionID == task.projectID) continue;
    auto found = sectionProjects.find(task.sectionID);
    if (found == sectionProjects.end()) {
      auto looking = db->fetchSection(task.sectionID);
      const auto stored = co_await std::move(looking);
      if (stored) found = sectionProjects.emplace(stored->id, stored->projectID).first;
    }
    if (found == sectionProjects.end() || found->second != task.projectID) {
      throw SwiftDataTaskError(SwiftDataTaskError::Code::invalidSectionID);
    }
  }
}

// What the shared collections held of the records an import touches, so that a failed import
// can put exactly that back (and leave alone what other work changed meanwhile).
template <class Element>
struct SharedBefore {
  Platform::SharedKey<Platform::IdentifiedArray<Element>> key;
  Platform::IdentifiedArray<Element> before;
  std::vector<std::string> ids;

  SharedBefore(Platform::SharedKey<Platform::IdentifiedArray<Element>> sharedKey, std::vector<std::string> touched)
      : key(sharedKey), before(Platform::Shared(sharedKey).value()), ids(std::move(touched)) {}

  void restore() const {
    Platform::Shared(key).withLock([this](Platform::IdentifiedArray<Element>& now) {
      for (const auto& id : ids) {
        if (const auto* old = before.find(id)) {
          now.upsert(*old);
        } else {
          now.remove(id);
        }
      }
    });
  }
};

template <class Record>
std::vector<std::string> idsOf(const std::vector<Record>& records) {
  std::vector<std::string> ids;
  ids.reserve(records.size());
  for (const auto& record : records) ids.push_back(record.id);
  return ids;
}

// Parents before children, each list in file order, every item under its own id and index.
Platform::Async<void> createRecords(ExportedData data) {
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

Platform::Async<void> importData(std::filesystem::path file) {
  // Linux has no per-file access grants for a picked file: it is read directly.
  auto data = readExport(file);

  // Every record is checked before the first one is written.
  for (const auto& area : data.areas) refuseEncrypted(area.isEncrypted, area.id);
  for (const auto& project : data.projects) refuseEncrypted(project.isEncrypted, project.id);
  for (const auto& section : data.sections) refuseEncrypted(section.isEncrypted, section.id);
  for (const auto& task : data.tasks) refuseEncrypted(task.isEncrypted, task.id);
  // A task no cloud record can hold would stay on this computer alone, and fail every pull's upload.
  for (const auto& task : data.tasks) {
    if (!TaskDocument::fitsInOneDocument(task)) {
      throw SettingsDataTransferError(SettingsDataTransferError::Code::recordTooLarge, task.id);
    }
  }

  // The records become the signed-in user's, whoever exported them.
  auto asking = Platform::Dependency<FirebaseAuthClientKey>{}()->currentUserID();
  const auto userID = (co_await std::move(asking)).value_or("");
  for (auto& area : data.areas) area.userID = userID;
  for (auto& project : data.projects) project.userID = userID;
  for (auto& section : data.sections) section.userID = userID;
  for (auto& task : data.tasks) task.userID = userID;
  // The built-in area heads every export but is never stored; the built-in lists head the
  // projects and are never stored either.
  std::erase_if(data.areas, [](const ZelCore::Area& area) { return area.id == AreaDatabase::noAreaID; });
  std::erase_if(data.projects,
                [](const ZelCore::Project& project) { return ProjectDatabase::isBaseProjectID(project.id); });

  refuseDuplicates(data.areas);
  refuseDuplicates(data.projects);
  refuseDuplicates(data.sections);
  refuseDuplicates(data.tasks);
  const auto db = Platform::Dependency<SwiftDataKey>{}();
  auto checking = checkReferences(data, db);
  co_await std::move(checking);

  auto areasChecking = WorkspaceLimitValidator::validateAreaCount(data.areas);
  co_await std::move(areasChecking);
  auto projectsChecking = WorkspaceLimitValidator::validateProjectsPerArea(data.projects);
  co_await std::move(projectsChecking);
  auto tasksChecking = WorkspaceLimitValidator::validateTasksPerProject(data.tasks);
  co_await std::move(tasksChecking);

  // One step of the undo menu, one store transaction, and all or nothing: a failure at any write
  // takes back every change the import made to the store (the group's rollback) and to the shared
  // collections.
  const auto taskIDs = idsOf(data.tasks);
  const SharedBefore<ZelCore::Area> areasBefore(SharedKeys::allAreas, idsOf(data.areas));
  const SharedBefore<ZelCore::Project> projectsBefore(SharedKeys::allProjects, idsOf(data.projects));
  const SharedBefore<ZelCore::ProjectSection> sectionsBefore(SharedKeys::allSections, idsOf(data.sections));
  const SharedBefore<ZelCore::TaskDo> tasksBefore(SharedKeys::allTasks, taskIDs);
  const auto selectedBefore = Platform::Shared(SharedKeys::selectedTask).value();
  std::exception_ptr failure;
  // The uploads wait for the transaction: an import that fails part-way sends nothing.
  const auto uploads = std::make_shared<ImportCloudUploads>(*Platform::Dependency<FirestoreClientKey>{}());
  // The reminder centre is made on first use and keeps the context it was made in: made under the
  // import's context it would keep that context, and the values it holds, alive for good.
  (void)Platform::Dependency<TaskReminderSchedulerKey>{}()->pendingRequests();
  try {
    // One transaction as well: nothing of the file reaches the store file before all of it does.
    auto creating = Platform::withDependencies(
        [holding = uploads->holdingFacade()](Platform::DependencyValues& values) {
          values.set<FirestoreClientKey>(holding);
        },
        // The pulls are held too: one that read the records before the rollback would send them.
        db->withPullsHeld([db, data = std::move(data)] {
          return db->withUndoGroup("Import Data", [db, data] {
            return db->withSavesHeld([data] { return createRecords(data); });
          });
        }));
    co_await std::move(creating);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    areasBefore.restore();
    projectsBefore.restore();
    sectionsBefore.restore();
    tasksBefore.restore();
    Platform::Shared(SharedKeys::selectedTask).set(selectedBefore);
    std::rethrow_exception(failure);
  }
  auto sending = uploads->send();
  co_await std::move(sending);

  // The imported tasks' reminders, as the store now holds them (an id already stored keeps its
  // stored copy).
  const TaskDatabase taskDB;
  for (const auto& id : taskIDs) {
    auto reading = db->fetchTask(id);
    const auto stored = co_await std::move(reading);
    if (!stored) continue;
    auto rescheduling = taskDB.rescheduleTaskReminders(*stored);
    co_await std::move(rescheduling);
  }
}

}  // namespace

std::filesystem::path GeneralSettingsDatabase::writeExport(const ExportedDataV1& data) {
  const auto text = data.toJson().dump(2);
  const auto file = exportFolder() / "AppData.json";
  // Atomic: a new file is made 0600, and a failed write never leaves half an export behind.
  Platform::writeFileAtomically(file, text);
  if (::chmod(file.c_str(), 0600) != 0) {
    throw Platform::FileError(file, "cannot make the file private");
  }
  return file;
}

GeneralSettingsDatabase GeneralSettingsDatabase::live() {
  return GeneralSettingsDatabase{
      .exportData = [] { return Vorna::exportData(); },
      .importData = [](std::filesystem::path file) { return Vorna::importData(std::move(file)); },
  };
}

}  // namespace Vorna
