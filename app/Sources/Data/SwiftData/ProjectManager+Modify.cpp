/*
 * Applies a partial change to one stored project, field by field, and passes the result on. A
 * change of area is checked against the limit first; one turn of the store then reads the record,
 * merges the admitted fields, saves and marks the edit. What the store holds afterwards goes to
 * the shared list and then to uploadEdit. The caller gets that project, or nothing for a built-in
 * id or a project the store lacks.
 */
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/FieldMoments.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDProject.hpp"
#include "app/Sources/Data/SwiftData/TaskListID.hpp"
#include "app/Sources/Data/SwiftData/WorkspaceLimitValidator.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

using ZelCore::Project;

Platform::Async<std::optional<Project>> ProjectDatabase::modifyProject(std::string id, ProjectChange change,
                                                                       Platform::Date moment) const {
  if (TaskListID::isBuiltIn(id)) co_return std::nullopt;
  const auto db = Platform::Dependency<SwiftDataKey>{}();
  if (change.areaID) {
    // A move into a full area is refused before anything is written.
    auto reading = db->fetchProject(id);
    auto stored = co_await std::move(reading);
    if (!stored) co_return std::nullopt;
    // Naming the area the project is already in is no move and skips the limit. For a real move
    // the validator gets this local copy with the new area set; the store is still unchanged.
    if (stored->areaID != *change.areaID) {
      stored->areaID = *change.areaID;
      auto validating = WorkspaceLimitValidator::validateProjectsPerArea({*stored});
      co_await std::move(validating);
    }
  }
  const auto moments = Platform::Dependency<FieldMomentsKey>{}();
  const auto now = Platform::Dependency<Platform::DateKey>{}()();
  // The captures by reference hold because this coroutine stays suspended, its locals alive, until
  // the turn has finished.
  auto writing = db->run([&id, &change, moment, &moments, &db, now](Platform::ModelContext& context) -> std::optional<Project> {
    auto records = context.fetch(Platform::FetchDescriptor<SDProject>(Platform::Property("id") == id));
    // Checked again, as the project may have gone since the read above.
    if (records.empty()) return std::nullopt;
    auto& record = records.front();
    Project project = record.toProject();
    const auto apply = [&](const std::optional<std::string>& value, ProjectChange::Field field, std::string& target) {
      // A field missing from the change is not put to admit at all; a refused one keeps its stored
      // value.
      if (value && moments->admit("project", id, static_cast<int>(field), moment)) target = *value;
    };
    apply(change.title, ProjectChange::Field::title, project.title);
    apply(change.notes, ProjectChange::Field::notes, project.notes);
    apply(change.icon, ProjectChange::Field::icon, project.icon);
    apply(change.color, ProjectChange::Field::color, project.color);
    apply(change.areaID, ProjectChange::Field::areaID, project.areaID);
    record.update(project);
    record.hadChanges = true;
    context.change(record);
    context.save();
    // Marked edited in the turn that stored it (see uploadEdit).
    db->editMarks().edited("project", id, now);
    return record.toProject();
  });
  auto written = co_await std::move(writing);
  if (!written) co_return std::nullopt;
  Platform::Shared(SharedKeys::allProjects).upsert(*written);
  auto uploading = uploadEdit(*written);
  co_await std::move(uploading);
  co_return written;
}

}  // namespace Vorna
