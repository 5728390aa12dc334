/*
 * Carries out a drop on a section of the project page, either of a task or of a whole section.
 * performDrop decides which from the ids in the drop, and a task wins when both its id and its
 * section are found. A dropped task goes to the top of its new section after its neighbours are
 * shifted by one; a dropped section goes right behind its destination and the project's sections
 * are renumbered. Saves run strictly one after another, and FinishTaskEdit is sent at the end even
 * when nothing moved.
 */
#include <algorithm>

#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Projects/ProjectSection/ProjectSectionFeature.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/EffectRun.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace {

using ZelCore::ProjectSection;
using ZelCore::TaskDo;

// Called anew for each save, so the tasks of one walk carry their own times, not a common one.
Platform::Date currentTime() { return Platform::Dependency<Platform::DateKey>{}()(); }

// Stable, so records with equal indexes keep the order they have in the shared list.
template <class T>
void sortByIndex(std::vector<T>& records) {
  std::stable_sort(records.begin(), records.end(), [](const T& a, const T& b) { return a.index < b.index; });
}

// The tasks filed under `sectionID`, by index. Tasks without a section are taken only from the
// dropped task's own project, never from every project at once.
std::vector<TaskDo> tasksOfSection(const std::string& sectionID, const std::string& projectID) {
  std::vector<TaskDo> out;
  for (const auto& task : Platform::Shared(SharedKeys::allTasks).value()) {
    if (task.sectionID != sectionID) continue;
    if (sectionID.empty() && task.projectID != projectID) continue;
    out.push_back(task);
  }
  sortByIndex(out);
  return out;
}

std::vector<ProjectSection> sectionsOfProject(const std::string& projectID) {
  std::vector<ProjectSection> out;
  for (const auto& section : Platform::Shared(SharedKeys::allSections).value()) {
    if (section.projectID == projectID) out.push_back(section);
  }
  sortByIndex(out);
  return out;
}

// Steps 3 and 4: each task of the list but the dropped one moved by `by`; the first failure ends
// the walk.
Platform::Async<void> shiftTasks(std::vector<TaskDo> tasks, std::string droppedID, std::int64_t by,
                                 Platform::Logger logger) {
  const auto store = Platform::Dependency<DataManagerKey>{}().taskDB;
  try {
    for (auto& task : tasks) {
      // When a task is dropped on the section it is already in, the list still contains it. It is
      // skipped because dropTask gives it its final index afterwards.
      if (task.id == droppedID) continue;
      task.index += by;
      auto saving = store->updateTask(task, currentTime());
      co_await std::move(saving);
    }
  } catch (const std::exception& error) {
    logger.error("Error shifting section tasks: {}", Platform::priv(std::string(error.what())));
  }
}

// Assigns fresh indexes by position: three sections get 0, indexStep and twice indexStep. Each
// section is saved whole, so a project id changed by dropSection is stored by the same call.
Platform::Async<void> renumber(std::vector<ProjectSection> sections, Platform::Logger logger) {
  const auto store = Platform::Dependency<DataManagerKey>{}().sectionDB;
  try {
    std::int64_t position = 0;
    for (auto& section : sections) {
      section.index = position++ * SectionDatabase::indexStep;
      auto saving = store->updateSection(section);
      co_await std::move(saving);
    }
  } catch (const std::exception& error) {
    logger.error("Error shifting project sections: {}", Platform::priv(std::string(error.what())));
  }
}

// Closes the gap in the old section, makes room at the top of the new one, then saves the task
// there. With a 0, b 1, c 2 in one section and b dropped on that same section, c first becomes 1,
// then a becomes 1 and c 2, and b takes 0.
Platform::Async<void> dropTask(TaskDo task, ProjectSection section, Platform::Logger logger) {
  const std::int64_t oldIndex = task.index;
  std::vector<TaskDo> after;
  for (auto& other : tasksOfSection(task.sectionID, task.projectID)) {
    // Strictly greater, so tasks that share the dropped task's index keep theirs.
    if (other.index > oldIndex) after.push_back(std::move(other));
  }
  auto closing = shiftTasks(std::move(after), task.id, -1, logger);
  co_await std::move(closing);
  // Read again: the tasks saved above are already published.
  auto opening = shiftTasks(tasksOfSection(section.id, section.projectID), task.id, 1, logger);
  co_await std::move(opening);
  // Changed only after both shifts, since the old index and the old section id decide which tasks
  // close the gap.
  task.index = 0;
  task.sectionID = section.id;
  try {
    const auto store = Platform::Dependency<DataManagerKey>{}().taskDB;
    auto saving = store->updateTask(std::move(task), currentTime());
    co_await std::move(saving);
  } catch (const std::exception& error) {
    logger.error("Error updating task: {}", Platform::priv(std::string(error.what())));
    WarningHelper::showError(error, "Error updating task");
  }
}

Platform::Async<void> dropSection(ProjectSection dragged, ProjectSection destination, Platform::Logger logger) {
  std::vector<ProjectSection> list = sectionsOfProject(destination.projectID);
  // The dragged section is removed before the destination is looked up, so the position counts
  // only the sections that stay. From A, B, C with A dropped on C, the list is B, C, the position
  // is 1, and inserting at 2 gives B, C, A.
  std::erase_if(list, [&](const ProjectSection& s) { return s.id == dragged.id; });
  const auto at = std::find_if(list.begin(), list.end(), [&](const ProjectSection& s) { return s.id == destination.id; });
  const std::size_t position = at == list.end() ? 0 : static_cast<std::size_t>(at - list.begin());
  const std::string oldProjectID = dragged.projectID;
  // Has to precede the insert, which copies the section into the list that renumber saves.
  dragged.projectID = destination.projectID;
  // The min keeps the insert position within the list: if the list is empty, position + 1 would be
  // 1, past its end.
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(position + 1, list.size())), dragged);
  auto renumbering = renumber(std::move(list), logger);
  co_await std::move(renumbering);
  // Only a move between projects leaves a second list to renumber. It is read after the first
  // renumbering has been awaited.
  if (oldProjectID != destination.projectID) {
    auto leftBehind = renumber(sectionsOfProject(oldProjectID), logger);
    co_await std::move(leftBehind);
  }
}

}  // namespace

Platform::Async<void> ProjectSectionFeature::performDrop(Platform::Send<Action> send, Drop drop,
                                                         Platform::Logger logger) {
  // Local copies of the shared lists. The pointers found below point into them and so stay valid
  // while the saves publish new values.
  const auto sections = Platform::Shared(SharedKeys::allSections).value();
  const auto tasks = Platform::Shared(SharedKeys::allTasks).value();
  const ProjectSection* section = sections.find(drop.sectionID);
  const TaskDo* task = tasks.find(drop.taskID);
  if (section != nullptr && task != nullptr) {
    auto dropping = dropTask(*task, *section, logger);
    co_await std::move(dropping);
  } else {
    const ProjectSection* destination = sections.find(drop.destinationID);
    const ProjectSection* dragged = sections.find(drop.draggedSectionID);
    // A destination left over from an earlier drag may name the dragged section itself: nothing
    // moves then.
    if (destination != nullptr && dragged != nullptr && destination->id != dragged->id) {
      auto dropping = dropSection(*dragged, *destination, logger);
      co_await std::move(dropping);
    }
  }
  // Reached after failed saves too, because the helpers catch std::exception themselves.
  auto finishing = send(FinishTaskEdit{}, spring);
  co_await std::move(finishing);
}

}  // namespace Vorna
