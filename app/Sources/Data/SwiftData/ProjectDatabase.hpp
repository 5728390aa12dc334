#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/SwiftData/ProjectChange.hpp"
#include "core/Sources/Models/Project.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Log/LoggerFwd.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

// The project store: projects are read from and written to the local store here, through the
// store actor of the key `swiftData`. A change goes to the store first, then to "allProjects",
// then to the cloud (`firestoreClient`'s projectClient); nothing is rolled back when a later step
// fails, and every failure reaches the caller unchanged. The built-in lists ("inbox", "completed",
// "deleted") live only in memory: adding, updating, deleting, completing and applying them is
// ignored. Keeps no state.
class ProjectDatabase {
 public:
  const Platform::Logger logger{"ProjectDatabase"};

  // Readers of one project, editors of one and makers of new ones can be handed a store whose
  // reads and writes a test holds or fails.
  ProjectDatabase() = default;
  ProjectDatabase(const ProjectDatabase&) = default;
  virtual ~ProjectDatabase() = default;

  // --- reading (ProjectManager.cpp) ---------------------------------------------------------------
  // The three base projects ("inbox", "completed", "deleted"), then every stored project by index;
  // a stored project with a base id, or a second one with the same id, is dropped. Each call also
  // starts, unawaited and at background priority, the renumbering of every area of "allAreas".
  [[nodiscard]] Platform::Async<Platform::IdentifiedArray<ZelCore::Project>> fetchAllProjects() const;
  // The same projects without starting the renumbering, for a caller about to write the order
  // itself (the all-projects board), which the pass could otherwise undo.
  [[nodiscard]] Platform::Async<Platform::IdentifiedArray<ZelCore::Project>> readAllProjects() const;
  // The stored project with the id, or nothing. Only the store is read: the base ids are found only
  // when a stored project carries them.
  [[nodiscard]] virtual Platform::Async<std::optional<ZelCore::Project>> fetchProject(std::string id) const;

  // --- writing ----------------------------------------------------------------------------------
  // Stores the project exactly as given (pending until the store's next save), appends it to
  // "allProjects", uploads it and then counts "Project Created". An id already stored is an update.
  // Throws WorkspaceLimitError before writing anything when its area is full.
  [[nodiscard]] virtual Platform::Async<void> addProject(ZelCore::Project project) const;
  // Saves the project (stored copy marked changed; an unknown id inserts nothing), sets what the
  // store then holds by id in "allProjects" (nothing for an unknown id) and uploads it when the
  // cloud holds a copy. A move into a full area throws WorkspaceLimitError before anything is
  // written.
  [[nodiscard]] Platform::Async<void> updateProject(ZelCore::Project project) const;
  // Changes the fields `change` names on the stored project in one turn of the store, each unless
  // a later action (by `moment`) already set it; then "allProjects" and the cloud as updateProject
  // does. A move into a full area throws WorkspaceLimitError first. The written project, or
  // nothing for an unknown or built-in id (ProjectManager+Modify.cpp).
  [[nodiscard]] virtual Platform::Async<std::optional<ZelCore::Project>> modifyProject(std::string id,
                                                                                      ProjectChange change,
                                                                                      Platform::Date moment) const;
  // Renumbers the area's stored projects 0, 1, 2, … in index order (stable), saving only those
  // whose index changes; gives them all in their new order. Each save reads and writes the stored
  // project in one store turn and changes only its index, and is skipped for a project deleted,
  // moved to another place or area meanwhile; "allProjects" gets only what was saved. The first
  // failed save ends the walk.
  [[nodiscard]] Platform::Async<std::vector<ZelCore::Project>> reorderProjectsInArea(std::string areaID) const;
  // Uploads every project of fetchAllProjects in order; the first failure ends the pass.
  [[nodiscard]] Platform::Async<void> syncLocalChanges() const;
  // The renumbering pass fetchAllProjects starts: every area of "allAreas" in order; stops at the
  // first failure and throws it.
  [[nodiscard]] Platform::Async<void> reorderProjectsInAllAreas() const;

  // --- deleting and remote changes ---------------------------------------------------------------
  // Deletes the project for good with its sections and every task filed in them or completed or
  // deleted from it (attachments included), locally, in the shared collections and in the cloud;
  // one save at the end, then "Project Deleted". The first store failure ends it unsaved.
  [[nodiscard]] virtual Platform::Async<void> deleteProject(std::string id) const;
  // Writes a project received from the cloud as it is (no date comparison, no upload): inserted
  // and saved, or the stored copy updated with hadChanges false; then set by id in "allProjects".
  [[nodiscard]] Platform::Async<void> applyRemoteProject(ZelCore::Project project) const;
  // The local wipe: every stored project (pending until the store's next save), then "allProjects"
  // emptied, base projects too. Sections, tasks and the cloud are left alone.
  [[nodiscard]] Platform::Async<void> deleteAllProjects() const;

  // --- completion (ProjectManager+Completion.cpp) -------------------------------------------------
  // One undo step "Complete Project": the project and its open tasks completed at one instant; the
  // user's completed count raised by the number of tasks; then published and uploaded.
  [[nodiscard]] virtual Platform::Async<void> completeProject(std::string id) const;
  // One undo step "Uncomplete Project": the project active again (its tasks stay completed).
  [[nodiscard]] virtual Platform::Async<void> uncompleteProject(std::string id) const;
  // Publishes and uploads the project and the given tasks as stored, then reloads the task widgets
  // (only when tasks were given).
  [[nodiscard]] Platform::Async<void> completeProjectBody(std::string id, std::vector<std::string> taskIDs) const;

  // "inbox", "completed" or "deleted".
  static bool isBaseProjectID(const std::string& id);

  // An edit's upload, sent only while the cloud holds the project (one it lacks goes up with the
  // next pull). Either way the edit was marked changed here in the store's turn that saved it, so
  // the pull sends it rather than take the cloud's older copy over it, and a deletion heard
  // meanwhile is weighed against it.
  [[nodiscard]] static Platform::Async<void> uploadEdit(ZelCore::Project project);
};

}  // namespace Vorna
