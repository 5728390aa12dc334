#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"

#include <algorithm>

#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDProject.hpp"
#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/SwiftData/WorkspaceLimitValidator.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

using ZelCore::Project;

namespace {

std::shared_ptr<ModelActorDatabase> projectStore() { return Platform::Dependency<SwiftDataKey>{}(); }
std::shared_ptr<const FirestoreClient> cloud() { return Platform::Dependency<FirestoreClientKey>{}(); }
void track(AppTracker::Event event) { Platform::Dependency<AppTrackerKey>{}()->trackEvent(event, {}); }

void setInAllProjects(const Project& project) { Platform::Shared(SharedKeys::allProjects).upsert(project); }

// The stored project with the id, changed by `change` and saved, in one turn of the store; what
// the store then holds; nothing (and nothing written) when no project has the id or `change`
// answers false to leave the record as it is. With `editedAt`, an edit of the user's, marked
// edited here in that same turn: a deletion heard while its upload waits weighs the edit instead of
// taking the project for one unchanged since.
template <class Change>
Platform::Async<std::optional<Project>> changeStoredProject(std::string id, Change change,
                                                            std::optional<Platform::Date> editedAt = std::nullopt) {
  const auto db = projectStore();
  auto changing = db->run([db, id = std::move(id), change, editedAt](Platform::ModelContext& context) -> std::optional<Project> {
    auto records = context.fetch(Platform::FetchDescriptor<SDProject>(Platform::Property("id") == id));
    if (records.empty()) return std::nullopt;
    auto& record = records.front();
    if (!change(record)) return std::nullopt;
    context.change(record);
    context.save();
    if (editedAt) db->editMarks().edited("project", id, *editedAt);
    return record.toProject();
  });
  co_return co_await std::move(changing);
}

// The pass a full read starts: it belongs to no caller, so its failure is dropped.
Platform::Async<void> renumberQuietly(ProjectDatabase projects) {
  try {
    auto renumbering = projects.reorderProjectsInAllAreas();
    co_await std::move(renumbering);
  } catch (...) {
  }
}

}  // namespace

bool ProjectDatabase::isBaseProjectID(const std::string& id) {
  return id == "inbox" || id == "completed" || id == "deleted";
}

// --- reading -------------------------------------------------------------------------------------

Platform::Async<Platform::IdentifiedArray<Project>> ProjectDatabase::fetchAllProjects() const {
  auto reading = readAllProjects();
  auto projects = co_await std::move(reading);
  // With cloud sync on, the load before the launch's pull leaves the order alone: renumbering the
  // order this computer last saw would send its indexes over another computer's reorder. The
  // load after the pull renumbers.
  if (!Platform::Shared{SharedKeys::cloudSync}.value() || Platform::Shared{SharedKeys::finishedLaunchPull}.value()) {
    Platform::spawn(renumberQuietly(ProjectDatabase{}), Platform::TaskPriority::background);
  }
  co_return projects;
}

Platform::Async<Platform::IdentifiedArray<Project>> ProjectDatabase::readAllProjects() const {
  auto reading = projectStore()->fetchProjects();
  auto stored = co_await std::move(reading);
  Platform::IdentifiedArray<Project> projects;
  // The page id "recentlyDeleted" names the Deleted base project.
  for (const auto* id : {"inbox", "completed", "recentlyDeleted"}) {
    projects.append(Project::makeBaseProject(id));
  }
  for (auto& project : stored) {
    projects.append(std::move(project));
  }
  co_return projects;
}

Platform::Async<std::optional<Project>> ProjectDatabase::fetchProject(std::string id) const {
  auto reading = projectStore()->fetchProject(std::move(id));
  co_return co_await std::move(reading);
}

// --- writing -------------------------------------------------------------------------------------

Platform::Async<void> ProjectDatabase::addProject(Project project) const {
  if (isBaseProjectID(project.id)) co_return;
  auto looking = fetchProject(project.id);
  if (co_await std::move(looking)) {
    auto updating = updateProject(std::move(project));
    co_await std::move(updating);
    co_return;
  }
  auto validating = WorkspaceLimitValidator::validateProjectsPerArea({project});
  co_await std::move(validating);
  auto inserting = projectStore()->insert(SDProject::initFromProject(project));
  co_await std::move(inserting);
  Platform::Shared(SharedKeys::allProjects).append(project);
  auto uploading = cloud()->projectClient->uploadProject(project);
  co_await std::move(uploading);
  track(AppTracker::Event::projectCreated);
}

Platform::Async<void> ProjectDatabase::updateProject(Project project) const {
  if (isBaseProjectID(project.id)) co_return;
  const auto db = projectStore();
  auto reading = db->fetchProject(project.id);
  const auto stored = co_await std::move(reading);
  if (stored && stored->areaID != project.areaID) {
    auto validating = WorkspaceLimitValidator::validateProjectsPerArea({project});
    co_await std::move(validating);
  }
  // "allProjects" gets what the store holds after the write: a project the store does not have
  // (deleted meanwhile, or never stored) is not put into the sidebar, nor marked edited here.
  auto writing = changeStoredProject(
      project.id,
      [project](SDProject& record) {
        record.update(project);
        record.hadChanges = true;
        return true;
      },
      Platform::Dependency<Platform::DateKey>{}()());
  if (const auto saved = co_await std::move(writing)) setInAllProjects(*saved);
  auto uploading = uploadEdit(std::move(project));
  co_await std::move(uploading);
}

Platform::Async<void> ProjectDatabase::uploadEdit(Project project) {
  const auto client = cloud()->projectClient;
  auto looking = client->fetchProject(project.id);
  // The cloud lacks it: the mark the save set as it stored the edit goes up with the next pull,
  // weighed against the project's deletion; a save that stored nothing marked nothing.
  if (!co_await std::move(looking)) co_return;
  auto uploading = client->uploadProject(std::move(project));
  co_await std::move(uploading);
}

Platform::Async<std::vector<Project>> ProjectDatabase::reorderProjectsInArea(std::string areaID) const {
  auto reading = projectStore()->fetchProjects(Platform::Property("areaID") == areaID);
  auto projects = co_await std::move(reading);
  std::stable_sort(projects.begin(), projects.end(),
                   [](const Project& a, const Project& b) { return a.index < b.index; });
  // Each move reads and writes the stored project in one store turn and changes only its index,
  // and only while the project still stands where this pass read it: a project deleted meanwhile
  // stays deleted, and one that a board has just moved keeps its new place (the next pass
  // renumbers it).
  std::int64_t position = 0;
  for (auto& project : projects) {
    if (project.index != position) {
      const auto readIndex = project.index;
      auto saving = changeStoredProject(project.id, [readIndex, position, areaID](SDProject& record) {
        if (record.index != readIndex || record.areaID != areaID) return false;
        record.index = position;
        record.hadChanges = true;
        return true;
      });
      if (const auto saved = co_await std::move(saving)) {
        project = *saved;
        setInAllProjects(*saved);
        // Only the index goes up: a whole copy would overwrite what another computer changed in
        // the project meanwhile.
        const auto client = cloud()->projectClient;
        auto looking = client->fetchProject(saved->id);
        if (co_await std::move(looking)) {
          auto uploading = client->uploadIndex(saved->id, saved->index);
          co_await std::move(uploading);
        }
      }
    }
    ++position;
  }
  co_return projects;
}

Platform::Async<void> ProjectDatabase::reorderProjectsInAllAreas() const {
  const auto areas = Platform::Shared(SharedKeys::allAreas).value();
  for (const auto& area : areas) {
    auto renumbering = reorderProjectsInArea(area.id);
    co_await std::move(renumbering);
  }
}

Platform::Async<void> ProjectDatabase::syncLocalChanges() const {
  auto reading = fetchAllProjects();
  const auto projects = co_await std::move(reading);
  const auto client = cloud()->projectClient;
  for (const auto& project : projects) {
    auto uploading = client->uploadProject(project);
    co_await std::move(uploading);
  }
}

// --- deleting and remote changes -----------------------------------------------------------------

namespace {

// A task of a deleted project goes for good: its attachment files, record, "allTasks" element and
// cloud document.
Platform::Async<void> deleteTaskForGood(const TaskDatabase& tasks, std::string id) {
  auto deleting = tasks.deleteTaskAttachments(id);
  co_await std::move(deleting);
  Platform::Shared(SharedKeys::allTasks).remove(id);
  auto cloudDeleting = cloud()->taskClient->deleteTask(std::move(id));
  co_await std::move(cloudDeleting);
}

}  // namespace

Platform::Async<void> ProjectDatabase::deleteProject(std::string id) const {
  if (isBaseProjectID(id)) co_return;
  const auto db = projectStore();
  const auto data = Platform::Dependency<DataManagerKey>{}();
  const auto clients = cloud();

  // Deleted here before the store lets it go: an upload still on its way finds it so and queues
  // nothing (ModelActorDatabase::unlessDeletedHere).
  db->editMarks().deleted("project", id, Platform::Dependency<Platform::DateKey>{}()());
  auto deleting = db->deleteProject(id);
  co_await std::move(deleting);
  Platform::Shared(SharedKeys::allProjects).remove(id);
  auto cloudDeleting = clients->projectClient->deleteProject(id);
  co_await std::move(cloudDeleting);

  // The synthetic "No Section" comes first and collects the tasks filed in no section.
  auto sectionsReading = data.sectionDB->fetchSectionsOfProject(id);
  const auto sections = co_await std::move(sectionsReading);
  for (const auto& section : sections) {
    auto listReading = data.taskDB->fetchTasksInSection(section.id);
    const auto list = co_await std::move(listReading);
    for (const auto& task : list) {
      auto taskDeleting = deleteTaskForGood(*data.taskDB, task.id);
      co_await std::move(taskDeleting);
    }
    auto sectionDeleting = data.sectionDB->deleteSection(section.id);
    co_await std::move(sectionDeleting);
    Platform::Shared(SharedKeys::allSections).remove(section.id);
    auto sectionCloudDeleting = clients->projectSectionClient->deleteSection(section.id);
    co_await std::move(sectionCloudDeleting);
  }

  auto doneReading = data.taskDB->fetchTasksMatching(id);
  const auto done = co_await std::move(doneReading);
  for (const auto& task : done) {
    auto taskDeleting = deleteTaskForGood(*data.taskDB, task.id);
    co_await std::move(taskDeleting);
  }
  auto saving = db->save();
  co_await std::move(saving);
  track(AppTracker::Event::projectDeleted);
}

Platform::Async<void> ProjectDatabase::applyRemoteProject(Project project) const {
  if (isBaseProjectID(project.id)) co_return;
  const auto db = projectStore();
  auto reading = db->fetchProject(project.id);
  if (co_await std::move(reading)) {
    auto updating = db->updateProject(project, false);
    co_await std::move(updating);
  } else {
    auto adding = db->addProject(project);
    co_await std::move(adding);
  }
  setInAllProjects(project);
}

Platform::Async<void> ProjectDatabase::deleteAllProjects() const {
  const auto db = projectStore();
  auto reading = db->fetchProjects();
  const auto stored = co_await std::move(reading);
  for (const auto& project : stored) {
    auto deleting = db->deleteProject(project.id);
    co_await std::move(deleting);
  }
  Platform::Shared(SharedKeys::allProjects).set({});
}

}  // namespace Vorna
