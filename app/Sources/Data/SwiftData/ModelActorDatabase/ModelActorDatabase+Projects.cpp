/*
 * Stores, reads, changes and removes projects, sections and areas, as closures handed to run,
 * which supplies the model context. The closures own their arguments, so they do not depend on the
 * caller's variables. Records are found through the shared templates and converted before they are
 * returned, so callers receive ZelCore values instead of store records. Edits are made to a local
 * record and reach the context through change.
 */
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"

#include "app/Sources/Data/SwiftData/SDArea.hpp"
#include "app/Sources/Data/SwiftData/SDProject.hpp"
#include "app/Sources/Data/SwiftData/SDProjectSection.hpp"
#include "platform/Concurrency/Asio.hpp"

#include <utility>

namespace Vorna {

using Platform::FetchDescriptor;
using Platform::Property;

namespace {

// Every read of projects, sections and areas is sorted by index in the store, look-ups by id too.
template <class Record>
FetchDescriptor<Record> byIndex(Platform::Predicate predicate) {
  return FetchDescriptor<Record>(std::move(predicate), {{"index", Platform::SortOrder::forward}});
}

// Where several records share the id, the one with the lowest index is taken, so look-ups, updates
// and removals by id agree on it. The others stay untouched.
template <class Record>
std::optional<Record> firstWithID(Platform::ModelContext& context, const std::string& id) {
  auto records = context.fetch(byIndex<Record>(Property("id") == id));
  if (records.empty()) return std::nullopt;
  return std::move(records.front());
}

// The element type is what convert returns for a const record, so convert must return a value: a
// vector cannot hold references. Order is kept, and no records give an empty vector.
template <class Record, class Convert>
auto convertAll(const std::vector<Record>& records, Convert convert) {
  std::vector<std::invoke_result_t<Convert, const Record&>> values;
  values.reserve(records.size());
  for (const auto& record : records) values.push_back(convert(record));
  return values;
}

// Removes at most one record. An id that is not stored changes nothing, so a deletion may be
// repeated.
template <class Record>
void removeFirstWithID(Platform::ModelContext& context, const std::string& id) {
  if (auto record = firstWithID<Record>(context, id)) context.remove(*record);
}

}  // namespace

// --- projects ------------------------------------------------------------------------------------

Platform::Async<std::optional<ZelCore::Project>> ModelActorDatabase::fetchProject(std::string id) {
  // The return type is spelled out because the two returns differ, nullopt and a project, and a
  // lambda cannot deduce one type from both.
  return run([id = std::move(id)](Platform::ModelContext& context) -> std::optional<ZelCore::Project> {
    auto record = firstWithID<SDProject>(context, id);
    if (!record) return std::nullopt;
    return record->toProject();
  });
}

Platform::Async<std::vector<ZelCore::Project>> ModelActorDatabase::fetchProjects(Platform::Predicate filter) {
  return run([filter = std::move(filter)](Platform::ModelContext& context) {
    // The lambda is not mutable, so its captured filter is const and byIndex receives a copy of
    // it.
    return convertAll(context.fetch(byIndex<SDProject>(filter)), [](const SDProject& r) { return r.toProject(); });
  });
}

// No look-up by id comes first, so this method does not turn a second add of the same project into
// an update.
Platform::Async<void> ModelActorDatabase::addProject(ZelCore::Project project) {
  return run([project = std::move(project)](Platform::ModelContext& context) {
    auto record = SDProject::initFromProject(project);
    context.insert(record);
    context.save();
  });
}

Platform::Async<void> ModelActorDatabase::updateProject(ZelCore::Project project, bool hadChanges) {
  return run([project = std::move(project), hadChanges](Platform::ModelContext& context) {
    if (auto record = firstWithID<SDProject>(context, project.id)) {
      record->update(project);
      // Set after update, so the caller's flag has the last word on whether the project counts as
      // changed.
      record->hadChanges = hadChanges;
      context.change(*record);
    }
    // Reached also when no record has the id; the project is then not inserted, and the caller
    // gets no sign of it.
    context.save();
  });
}

// Edits three fields and leaves the others as stored, so the caller needs no full project. The
// date is not checked against isCompleted: to reopen a project without a completion date, the
// caller must pass nullopt.
Platform::Async<void> ModelActorDatabase::setProjectCompletion(std::string id, bool isCompleted,
                                                               std::optional<Platform::Date> completionDate) {
  return run([id = std::move(id), isCompleted, completionDate](Platform::ModelContext& context) {
    auto record = firstWithID<SDProject>(context, id);
    if (!record) return;
    record->isCompleted = isCompleted;
    record->completionDate = completionDate;
    record->hadChanges = true;
    context.change(*record);
  });
}

// Makes no save call of its own, unlike the add and update methods.
Platform::Async<void> ModelActorDatabase::deleteProject(std::string id) {
  return run([id = std::move(id)](Platform::ModelContext& context) { removeFirstWithID<SDProject>(context, id); });
}

// --- sections ------------------------------------------------------------------------------------

Platform::Async<std::optional<ZelCore::ProjectSection>> ModelActorDatabase::fetchSection(std::string id) {
  return run([id = std::move(id)](Platform::ModelContext& context) -> std::optional<ZelCore::ProjectSection> {
    auto record = firstWithID<SDProjectSection>(context, id);
    if (!record) return std::nullopt;
    return record->toSection();
  });
}

Platform::Async<std::vector<ZelCore::ProjectSection>> ModelActorDatabase::fetchSections(Platform::Predicate filter) {
  return run([filter = std::move(filter)](Platform::ModelContext& context) {
    // Sections come back in index order: stored indexes 2, 0, 1 are returned as 0, 1, 2.
    return convertAll(context.fetch(byIndex<SDProjectSection>(filter)),
                      [](const SDProjectSection& r) { return r.toSection(); });
  });
}

Platform::Async<void> ModelActorDatabase::addSection(ZelCore::ProjectSection section) {
  return run([section = std::move(section)](Platform::ModelContext& context) {
    auto record = SDProjectSection::initFromSection(section);
    context.insert(record);
    context.save();
  });
}

Platform::Async<void> ModelActorDatabase::updateSection(ZelCore::ProjectSection section, bool hadChanges) {
  return run([section = std::move(section), hadChanges](Platform::ModelContext& context) {
    // A section that is not stored is skipped, so an update never brings a removed one back.
    if (auto record = firstWithID<SDProjectSection>(context, section.id)) {
      record->update(section);
      record->hadChanges = hadChanges;
      context.change(*record);
    }
    context.save();
  });
}

Platform::Async<void> ModelActorDatabase::deleteSection(std::string id) {
  // Works on the section's record alone; tasks that name this section are not looked up here.
  return run([id = std::move(id)](Platform::ModelContext& context) {
    removeFirstWithID<SDProjectSection>(context, id);
  });
}

// --- areas ---------------------------------------------------------------------------------------

Platform::Async<std::optional<ZelCore::Area>> ModelActorDatabase::fetchArea(std::string id) {
  return run([id = std::move(id)](Platform::ModelContext& context) -> std::optional<ZelCore::Area> {
    auto record = firstWithID<SDArea>(context, id);
    if (!record) return std::nullopt;
    return record->toArea();
  });
}

Platform::Async<std::vector<ZelCore::Area>> ModelActorDatabase::fetchAreas(Platform::Predicate filter) {
  return run([filter = std::move(filter)](Platform::ModelContext& context) {
    return convertAll(context.fetch(byIndex<SDArea>(filter)), [](const SDArea& r) { return r.toArea(); });
  });
}

Platform::Async<void> ModelActorDatabase::addArea(ZelCore::Area area) {
  return run([area = std::move(area)](Platform::ModelContext& context) {
    auto record = SDArea::initFromArea(area);
    context.insert(record);
    context.save();
  });
}

Platform::Async<void> ModelActorDatabase::updateArea(ZelCore::Area area) {
  return run([area = std::move(area)](Platform::ModelContext& context) {
    if (auto record = firstWithID<SDArea>(context, area.id)) {
      record->update(area);
      // Areas take no flag from the caller: an update that finds its record marks it as changed,
      // where projects and sections let the caller choose.
      record->hadChanges = true;
      context.change(*record);
    }
    context.save();
  });
}

Platform::Async<void> ModelActorDatabase::deleteArea(std::string id) {
  return run([id = std::move(id)](Platform::ModelContext& context) { removeFirstWithID<SDArea>(context, id); });
}

}  // namespace Vorna
