// The task store's operations on stored tasks: deleting, completing, moving, ordering, the
// integrity pass and the sync engine's steps.

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDProject.hpp"
#include "app/Sources/Data/SwiftData/SDProjectSection.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"
#include "app/Sources/Data/SwiftData/StreakDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabaseServices.hpp"
#include "app/Sources/Data/SwiftData/TaskGraphRepair.hpp"
#include "app/Sources/Data/SwiftData/TaskListID.hpp"
#include "app/Sources/Data/SwiftData/TaskListRules.hpp"
#include "app/Sources/Data/SwiftData/UserDatabase.hpp"
#include "app/Sources/Data/SwiftData/WorkspaceLimitValidator.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

using namespace TaskDatabaseServices;
using ZelCore::TaskDo;

namespace {

std::string describe(const std::exception& error) { return error.what(); }

// A stage of the integrity pass never needs more repairs than it has conditions; the bound only
// guards against a rule that would undo its own repair.
constexpr int maxRepairsPerStage = 8;

// The integrity pass reads the stored tasks this many at a time, in one turn of the store each.
constexpr std::size_t graphCheckBatch = 500;

// The stamp a whole integrity pass leaves on the kinds it reads (tasks, projects, sections) when
// none was written while it ran: while all three keep it, the graph is as that pass found it, with
// nothing to mend. A change of the repairs (or of which stored rule texts this version reads) must
// change the text, so that the first pass of such a version reads the graph again.
constexpr std::string_view graphCheckedStamp = "integrity pass 1";

// The writes to the kinds the pass reads, as the store counts them.
using GraphWrites = std::array<std::uint64_t, 3>;
GraphWrites graphWrites(const Platform::ModelContext& context) {
  return {context.writeCount<SDTaskDo>(), context.writeCount<SDProject>(), context.writeCount<SDProjectSection>()};
}

bool graphIsStampedChecked(Platform::ModelContext& context) {
  return context.stampOf<SDTaskDo>() == graphCheckedStamp && context.stampOf<SDProject>() == graphCheckedStamp &&
         context.stampOf<SDProjectSection>() == graphCheckedStamp;
}

// What the pass's first turn of the store found.
struct GraphCheckStart {
  GraphWrites writes{};
  bool unchanged = false;  // stamped as a whole pass left it
  std::vector<std::string> ids;
};

// A stored task as the integrity pass first looks at it, with whether a section and a project with
// its ids were stored in the same turn.
struct GraphCheck {
  TaskDo task;
  bool sectionStored = false;
  bool projectStored = false;
};

// The stored copies of the tasks with these ids (the first record of an id, none of an id no longer
// stored), in the order of `ids`, with the store's answers for their sections and projects.
std::vector<GraphCheck> readGraphChecks(Platform::ModelContext& context, const std::vector<std::string>& ids) {
  std::unordered_map<std::string, TaskDo> byID;
  for (auto& record : context.fetch(Platform::FetchDescriptor<SDTaskDo>(Platform::Property("id").isIn(ids)))) {
    std::string id = record.id;
    byID.try_emplace(std::move(id), std::move(record).toTaskDo());
  }
  std::set<std::string> sectionIDs;
  std::set<std::string> projectIDs;
  for (const auto& [id, task] : byID) {
    sectionIDs.insert(task.sectionID);
    projectIDs.insert(task.projectID);
  }
  std::unordered_set<std::string> sections;
  std::unordered_set<std::string> projects;
  const std::vector<std::string> sectionList(sectionIDs.begin(), sectionIDs.end());
  const std::vector<std::string> projectList(projectIDs.begin(), projectIDs.end());
  for (const auto& record : context.fetch(Platform::FetchDescriptor<SDProjectSection>(Platform::Property("id").isIn(sectionList)))) {
    sections.insert(record.id);
  }
  for (const auto& record : context.fetch(Platform::FetchDescriptor<SDProject>(Platform::Property("id").isIn(projectList)))) {
    projects.insert(record.id);
  }
  std::vector<GraphCheck> checks;
  checks.reserve(ids.size());
  for (const auto& id : ids) {
    const auto found = byID.find(id);
    if (found == byID.end()) continue;
    GraphCheck check{.task = std::move(found->second)};
    check.sectionStored = sections.contains(check.task.sectionID);
    check.projectStored = projects.contains(check.task.projectID);
    byID.erase(found);
    checks.push_back(std::move(check));
  }
  return checks;
}

// Whether the repeating-task pass makes the task's occurrences.
bool isRepeatingTemplate(const TaskDo& task) {
  return task.recurrence && task.projectID != TaskListID::deleted && task.projectID != TaskListID::completed;
}

// Whether any stage of the integrity pass would change the task, by the answers read with it. The
// repairs' dates do not decide whether one is due.
bool needsGraphRepair(const GraphCheck& check, const TaskGraphRepair::NamesProject& namesProject) {
  const TaskDo& task = check.task;
  if (task.projectID == TaskListID::inbox) {
    if (TaskGraphRepair::inboxSectionRepair(task, check.sectionStored)) return true;
  } else if (task.projectID == TaskListID::completed || task.projectID == TaskListID::deleted) {
    if (TaskGraphRepair::nextBuiltInListRepair(task, namesProject, Platform::Date())) return true;
  } else if (TaskGraphRepair::projectReferenceRepair(task, check.sectionStored, check.projectStored)) {
    return true;
  }
  // A flag without a rule: the stored rule text decides, in the task's own visit.
  if (!task.recurrence && task.isRepeating == true) return true;
  return TaskGraphRepair::nextRepeatRuleRepair(task, false).has_value();
}

void clearSelectionOf(const std::string& id) {
  Platform::Shared selectedTask{SharedKeys::selectedTask};
  selectedTask.withLock([&](std::optional<std::string>& selected) {
    if (selected == id) selected.reset();
  });
}

// Whether the stored record of the task keeps repeat-rule text this version cannot read.
Platform::Async<bool> storedRuleIsUnreadable(std::string id) {
  auto asking = store()->run([id = std::move(id)](Platform::ModelContext& context) {
    const auto records = context.fetch(Platform::FetchDescriptor<SDTaskDo>(Platform::Property("id") == id));
    return !records.empty() && records.front().hasUnreadableRepeatRule();
  });
  co_return co_await std::move(asking);
}

}  // namespace

// --- deleting ------------------------------------------------------------------------------------

Platform::Async<void> TaskDatabase::deleteTask(std::string id) const {
  const auto db = store();
  auto step = db->withUndoGroup("Delete Task", [this, id = std::move(id)]() { return softDeleteTask(id); });
  co_await std::move(step);
}

Platform::Async<bool> TaskDatabase::softDeleteOne(std::string id) const {
  auto reading = store()->fetchTask(id);
  auto task = co_await std::move(reading);
  if (!task) {
    co_return false;
  }
  if (task->projectID == TaskListID::deleted) {
    auto deleting = deleteTaskAttachments(id);
    co_await std::move(deleting);
  } else {
    // The save's moment is read after the deletion date, so updatedAt is never the earlier.
    auto changed = TaskListRules::softDeleted(std::move(*task), now());
    auto saving = updateTask(std::move(changed), now());
    co_await std::move(saving);
  }
  clearSelectionOf(id);
  tracker()->trackEvent(AppTracker::Event::taskDeleted, {});
  co_return true;
}

Platform::Async<void> TaskDatabase::softDeleteTask(std::string id) const {
  auto deleting = softDeleteOne(id);
  if (!co_await std::move(deleting)) {
    co_return;
  }
  Platform::Shared highlighted{SharedKeys::highlightedTasks};
  highlighted.withLock([&](std::vector<std::string>& ids) { std::erase(ids, id); });
}

Platform::Async<void> TaskDatabase::deleteTasks(std::vector<std::string> ids) const {
  const auto db = store();
  auto step = db->withUndoGroup("Delete Tasks", [this, ids = std::move(ids)]() { return softDeleteTaskInBatch(ids); });
  co_await std::move(step);
}

Platform::Async<void> TaskDatabase::softDeleteTaskInBatch(std::vector<std::string> ids) const {
  for (const auto& id : ids) {
    auto deleting = softDeleteOne(id);
    co_await std::move(deleting);
  }
}

Platform::Async<void> TaskDatabase::deleteTaskAttachments(std::string id) const {
  auto reading = store()->fetchTask(id);
  const auto task = co_await std::move(reading);
  // The deletion is stamped after the copy deleted, whatever this clock reads (see deleteTask).
  if (task && task->updatedAt) store()->editMarks().heard("task", {{task->id, *task->updatedAt}});
  if (task) {
    auto asking = auth()->currentUserID();
    const auto userID = co_await std::move(asking);
    if (userID) {
      for (const auto& attachment : task->attachments) {
        try {
          auto deleting = storage()->deleteAttachment(*userID, task->id, attachment.id);
          co_await std::move(deleting);
        } catch (const std::exception& error) {
          logger.error("Error deleting attachment {} for task {}: {}", Platform::priv(attachment.id),
                       Platform::priv(task->id), Platform::priv(describe(error)));
        }
      }
    }
  }
  // Deleted here before the store lets it go: an upload still on its way finds it so and queues
  // nothing (ModelActorDatabase::unlessDeletedHere).
  store()->editMarks().deleted("task", id, now());
  // Saved at once: inside an undo step the step's own end saves as well, and outside one (the
  // project store, discarding a blank task) nothing later would.
  auto removing = store()->run([id](Platform::ModelContext& context) {
    auto records = context.fetch(Platform::FetchDescriptor<SDTaskDo>(Platform::Property("id") == id));
    if (!records.empty()) {
      context.remove(records.front());
    }
    context.save();
  });
  co_await std::move(removing);
  Platform::Shared allTasks{SharedKeys::allTasks};
  allTasks.remove(id);
  auto deletingCloud = taskCloud()->deleteTask(id);
  co_await std::move(deletingCloud);
}

Platform::Async<void> TaskDatabase::permanentlyDeleteTask(std::string id) const {
  auto reading = fetchTask(id);
  const auto task = co_await std::move(reading);
  if (!task || !TaskListRules::isBlank(*task)) {
    co_return;
  }
  auto deleting = deleteTaskAttachments(std::move(id));
  co_await std::move(deleting);
}

Platform::Async<void> TaskDatabase::deleteAllTasks() const {
  // One turn of the store actor, saved at once: a signed-out user's tasks must not stay on disk
  // for the next user.
  auto wiping = store()->run([](Platform::ModelContext& context) {
    context.removeAll<SDTaskDo>(Platform::Predicate{});
    context.save();
  });
  co_await std::move(wiping);
  Platform::Shared allTasks{SharedKeys::allTasks};
  allTasks.set(Platform::IdentifiedArray<TaskDo>{});
}

// --- completing ----------------------------------------------------------------------------------

Platform::Async<void> TaskDatabase::setCompletion(std::string id) const {
  const auto db = store();
  // The user's count and the task reach the file in one transaction, at the step's own save.
  auto step = db->withUndoGroup("Complete Task", [this, db, id = std::move(id)]() {
    return db->withSavesHeld([this, id] { return completeTaskBody(id); });
  });
  co_await std::move(step);
}

Platform::Async<void> TaskDatabase::reopenTask(std::string id) const {
  const auto db = store();
  auto step = db->withUndoGroup("Complete Task", [this, id = std::move(id)]() { return reopenTaskBody(id); });
  co_await std::move(step);
}

Platform::Async<void> TaskDatabase::reopenTaskBody(std::string id) const {
  auto reading = store()->fetchTask(id);
  auto task = co_await std::move(reading);
  // Only a task still filed under "completed" goes back: one taken back meanwhile stays as it is.
  if (!task || TaskListRules::completionBranch(*task) != TaskListRules::CompletionBranch::uncomplete) {
    co_return;
  }
  auto restoring = restoredFromCompleted(std::move(*task));
  auto changed = co_await std::move(restoring);
  auto saving = saveTask(std::move(changed), now(), PublishUpload::always);
  co_await std::move(saving);
}

Platform::Async<TaskDo> TaskDatabase::restoredFromCompleted(TaskDo task) const {
  std::optional<std::string> storedSectionID;
  if (TaskListRules::restoreNeedsSectionLookup(task)) {
    auto sectionReading = store()->fetchSection(task.beforeDoneSectionID);
    if (const auto section = co_await std::move(sectionReading)) {
      storedSectionID = section->id;
    }
  }
  TaskDo changed = TaskListRules::restored(std::move(task), storedSectionID);
  const auto users = dataManager().userDB;
  auto counting = users->changeUserInfo([](UserInfo& user) {
    user.completedTasks = TaskListRules::adjustedCompletedCount(user.completedTasks, false);
  });
  co_await std::move(counting);
  try {
    auto recording = dataManager().streakDB->recordCompletion(false);
    co_await std::move(recording);
  } catch (const std::exception& error) {
    logger.error("Failed to update streak after task uncompletion: {}", Platform::priv(describe(error)));
  }
  co_return changed;
}

Platform::Async<void> TaskDatabase::completeTaskBody(std::string id) const {
  auto reading = readStoredTask(id);
  const auto read = co_await std::move(reading);
  if (!read) {
    co_return;
  }
  std::optional<TaskDo> task = read->record.toTaskDo();
  TaskDo changed;
  switch (TaskListRules::completionBranch(*task)) {
    case TaskListRules::CompletionBranch::toggleInDeleted:
      changed = TaskListRules::toggledInDeleted(std::move(*task), now());
      break;
    case TaskListRules::CompletionBranch::uncomplete: {
      auto restoring = restoredFromCompleted(std::move(*task));
      changed = co_await std::move(restoring);
      break;
    }
    case TaskListRules::CompletionBranch::complete: {
      changed = TaskListRules::completed(std::move(*task), now());
      const auto users = dataManager().userDB;
      auto counting = users->changeUserInfo([](UserInfo& user) {
        user.completedTasks = TaskListRules::adjustedCompletedCount(user.completedTasks, true);
      });
      co_await std::move(counting);
      tracker()->trackEvent(AppTracker::Event::taskCompleted, {});
      break;
    }
  }
  // The saved copy carries the new stamp and is uploaded once, so other devices take the change;
  // a save dropped as stale uploads nothing. The write takes the record read above unless a task
  // was written since.
  auto saving = saveTask(std::move(changed), now(), PublishUpload::always, read);
  co_await std::move(saving);
}

// --- moving --------------------------------------------------------------------------------------

Platform::Async<void> TaskDatabase::moveTask(std::string id, std::string targetID) const {
  auto reading = store()->fetchTask(id);
  auto task = co_await std::move(reading);
  if (!task) {
    co_return;
  }
  std::optional<TaskDo> changed;
  if (TaskListID::isBuiltIn(targetID)) {
    changed = TaskListRules::moved(std::move(*task), targetID, std::nullopt, false);
  } else {
    auto sectionReading = store()->fetchSection(targetID);
    const auto section = co_await std::move(sectionReading);
    auto projectReading = dataManager().projectDB->fetchProject(targetID);
    const auto project = co_await std::move(projectReading);
    changed = TaskListRules::moved(std::move(*task), targetID,
                                   section ? std::optional(section->projectID) : std::nullopt, project.has_value());
  }
  if (!changed) {
    co_return;
  }
  auto validating = WorkspaceLimitValidator::validateTasksPerProject({*changed});
  co_await std::move(validating);
  auto saving = saveTask(std::move(*changed), now(), PublishUpload::always);
  co_await std::move(saving);
}

Platform::Async<void> TaskDatabase::moveTaskUndoable(std::vector<std::string> ids, std::string targetID) const {
  const auto db = store();
  auto step = db->withUndoGroup("Move Tasks", [this, ids = std::move(ids), targetID = std::move(targetID)]() {
    return [](const TaskDatabase* self, std::vector<std::string> taskIDs, std::string target) -> Platform::Async<void> {
      for (auto& id : taskIDs) {
        auto moving = self->moveTask(std::move(id), target);
        co_await std::move(moving);
      }
    }(this, ids, targetID);
  });
  co_await std::move(step);
}

// --- order ---------------------------------------------------------------------------------------

Platform::Async<void> TaskDatabase::reorderTasks(std::string listID) const {
  auto reading = store()->fetchTasksInList(std::move(listID));
  auto list = co_await std::move(reading);
  sortTasksByIndex(list);
  // Only the index changes, with no new stamp, and only the index goes up: a whole copy would
  // overwrite what another computer changed in the task meanwhile. A task moved since the read
  // keeps its new place. The whole list is written in one turn of the store: a renumbering cut
  // short between turns (an upload refused, the program's quit) left the list half renumbered,
  // out of its order.
  std::vector<std::pair<std::string, std::int64_t>> changes;
  for (const auto& task : TaskListRules::renumbered(list)) changes.emplace_back(task.id, task.index);
  if (changes.empty()) co_return;
  std::map<std::string, std::int64_t, std::less<>> readIndexes;
  for (const auto& task : list) readIndexes.emplace(task.id, task.index);
  auto writing = store()->run([changes, readIndexes = std::move(readIndexes)](Platform::ModelContext& context) {
    std::vector<TaskDo> saved;
    for (const auto& [id, index] : changes) {
      auto records = context.fetch(Platform::FetchDescriptor<SDTaskDo>(Platform::Property("id") == id));
      if (records.empty() || records.front().index != readIndexes.at(id)) continue;
      auto& record = records.front();
      auto readValues = record.persistentValues();
      record.index = index;
      context.change(record, std::move(readValues));
      saved.push_back(record.toTaskDo());
    }
    if (!saved.empty()) context.save();
    return saved;
  });
  const auto saved = co_await std::move(writing);
  for (const auto& task : saved) Platform::Shared{SharedKeys::allTasks}.upsert(task);
  for (const auto& task : saved) {
    auto uploading = taskCloud()->uploadIndex(task.id, task.index);
    co_await std::move(uploading);
  }
}

Platform::Async<void> TaskDatabase::renormalizeTaskIndexes(std::int64_t threshold) const {
  try {
    // Only each list's indexes are read: the tasks themselves are read for the lists renumbered.
    auto reading = store()->fetchTaskIndexesByList();
    auto lists = co_await std::move(reading);
    // A list that cannot be renumbered (one task refused, say) keeps its order; the others go on.
    for (auto& listID : TaskListRules::crowdedLists(std::move(lists), threshold)) {
      try {
        auto renumbering = reorderTasks(listID);
        co_await std::move(renumbering);
      } catch (const Platform::CancellationError&) {
        throw;
      } catch (const std::exception& error) {
        logger.error("Error renumbering a list {}: {}", Platform::priv(listID), Platform::priv(describe(error)));
      }
    }
  } catch (const std::exception& error) {
    logger.error("Error during task renormalization sweep: {}", Platform::priv(describe(error)));
  }
}

// --- reading lists -------------------------------------------------------------------------------

Platform::Async<std::vector<TaskDo>> TaskDatabase::fetchTasksInSection(std::string listID) const {
  // No task carries "recentlyDeleted": it is the page's name for the deleted list. The store gives
  // the list by index, so equal dates keep index order.
  const bool deletedList = listID == TaskListID::recentlyDeleted || listID == TaskListID::deleted;
  auto reading = store()->fetchTasksInList(deletedList ? std::string(TaskListID::deleted) : listID);
  auto list = co_await std::move(reading);
  if (deletedList) {
    std::stable_sort(list.begin(), list.end(), isDeletedLater);
  } else if (listID == TaskListID::completed) {
    std::stable_sort(list.begin(), list.end(), isCompletedLater);
  } else {
    sortTasksByIndex(list);
  }
  co_return list;
}

Platform::Async<Platform::IdentifiedArray<TaskDo>> TaskDatabase::fetchTasksMatching(std::string projectID) const {
  std::vector<TaskDo> tasks;
  try {
    auto reading = store()->fetchArchivedTasks(std::move(projectID));
    tasks = co_await std::move(reading);
  } catch (const std::exception&) {
    co_return Platform::IdentifiedArray<TaskDo>{};
  }
  sortTasksByIndex(tasks);
  Platform::IdentifiedArray<TaskDo> collection;
  for (auto& task : tasks) {
    collection.append(std::move(task));
  }
  co_return collection;
}

Platform::Async<Platform::IdentifiedArray<TaskDo>> TaskDatabase::fetchTasksForDay(Platform::Date day) const {
  std::vector<TaskDo> read;
  try {
    auto reading = store()->fetchTasksForDay(day);
    read = co_await std::move(reading);
  } catch (const std::exception&) {
    co_return Platform::IdentifiedArray<TaskDo>{};
  }
  Platform::IdentifiedArray<TaskDo> unique;
  for (auto& task : read) {
    unique.append(std::move(task));
  }
  auto ordered = unique.elements();
  // One reading of the clock for the whole sort keeps the order consistent.
  const auto moment = now();
  std::stable_sort(ordered.begin(), ordered.end(),
                   [moment](const TaskDo& a, const TaskDo& b) { return isStartingEarlier(a, b, moment); });
  co_return Platform::IdentifiedArray<TaskDo>(std::move(ordered));
}

// --- integrity pass ------------------------------------------------------------------------------

Platform::Async<void> TaskDatabase::verifyTaskGraph() const {
  const auto data = dataManager();
  // Only the ids: each task is read in its batch below. With the graph as the last whole pass
  // left it, nothing is read: the pass would find nothing to mend.
  GraphCheckStart start;
  bool readAll = true;
  try {
    auto idReading = store()->run([](Platform::ModelContext& context) {
      GraphCheckStart begun{.writes = graphWrites(context)};
      if (graphIsStampedChecked(context)) {
        begun.unchanged = true;
        return begun;
      }
      for (auto& group : context.fetchGroupCounts(Platform::FetchDescriptor<SDTaskDo>(), {"id"})) {
        begun.ids.push_back(std::get<std::string>(std::move(group.values[0])));
      }
      return begun;
    });
    start = co_await std::move(idReading);
  } catch (const Platform::CancellationError&) {
    throw;
  } catch (const std::exception& error) {
    readAll = false;
    logger.error("Error fetching all tasks: {}", Platform::privHash(std::string(error.what())));
  }
  if (start.unchanged) {
    logger.debug("The task graph is as the last integrity pass left it; not checked again");
    co_return;
  }
  const std::vector<std::string>& ids = start.ids;
  auto projectReading = data.projectDB->fetchAllProjects();
  const auto projects = co_await std::move(projectReading);
  const TaskGraphRepair::NamesProject namesProject = [&projects](const std::string& id) {
    return projects.contains(id);
  };

  // The tasks are looked at in batches, each read in one turn of the store with its sections and
  // projects; only a task that needs a mend is visited alone, read again as it is stored then.
  std::vector<std::string> flagged;
  std::vector<std::string> batch;
  batch.reserve(graphCheckBatch);
  for (auto element = ids.begin(); element != ids.end();) {
    batch.clear();
    for (; element != ids.end() && batch.size() < graphCheckBatch; ++element) batch.push_back(*element);
    auto checking = store()->run([batch](Platform::ModelContext& context) { return readGraphChecks(context, batch); });
    for (const auto& check : co_await std::move(checking)) {
      if (needsGraphRepair(check, namesProject)) flagged.push_back(check.task.id);
    }
  }

  for (const auto& taskID : flagged) {
    auto rereading = store()->fetchTask(taskID);
    auto stored = co_await std::move(rereading);
    if (!stored) {
      continue;
    }
    auto working = std::move(*stored);
    const auto saveRepair = [this](TaskDo repaired) { return updateTask(std::move(repaired), now()); };
    // A project or section missing here may simply not have arrived yet (its upload refused by a
    // full disk there, or still queued): the task is shown in the inbox or its project's own list
    // meanwhile, but as no edit of the user's. See refileHere.
    const auto refile = [this](TaskDo repaired) { return refileHere(std::move(repaired)); };

    if (working.projectID == TaskListID::inbox) {
      if (working.sectionID != TaskListID::inbox) {
        auto sectionCheck = store()->fetchSection(working.sectionID);
        const bool sectionStored = (co_await std::move(sectionCheck)).has_value();
        if (auto repaired = TaskGraphRepair::inboxSectionRepair(working, sectionStored)) {
          working = std::move(*repaired);
          auto saving = refile(working);
          co_await std::move(saving);
        }
      }
    } else if (working.projectID == TaskListID::completed || working.projectID == TaskListID::deleted) {
      // Mended here only, as a filing is: saved as an edit, the mend took this clock's stamp and
      // was sent, so on a computer whose clock runs ahead it beat the user's later edits elsewhere.
      for (int i = 0; i < maxRepairsPerStage; ++i) {
        auto repaired = TaskGraphRepair::nextBuiltInListRepair(working, namesProject, now());
        if (!repaired) break;
        working = std::move(*repaired);
        auto saving = refile(working);
        co_await std::move(saving);
      }
    } else {
      auto sectionCheck = store()->fetchSection(working.sectionID);
      const bool sectionStored = (co_await std::move(sectionCheck)).has_value();
      auto projectCheck = data.projectDB->fetchProject(working.projectID);
      const bool projectStored = (co_await std::move(projectCheck)).has_value();
      if (auto repaired = TaskGraphRepair::projectReferenceRepair(working, sectionStored, projectStored)) {
        working = std::move(*repaired);
        auto saving = refile(working);
        co_await std::move(saving);
      }
    }

    // Only a task that would lose its flag needs the store's look at its rule text.
    bool unreadableRule = false;
    if (!working.recurrence && working.isRepeating == true) {
      auto asking = storedRuleIsUnreadable(working.id);
      unreadableRule = co_await std::move(asking);
    }
    for (int i = 0; i < maxRepairsPerStage; ++i) {
      auto repaired = TaskGraphRepair::nextRepeatRuleRepair(working, unreadableRule);
      if (!repaired) break;
      working = std::move(*repaired);
      auto saving = saveRepair(working);
      co_await std::move(saving);
    }
  }
  // A failing read ends the pass: the batches above read every stored task of every list, so no
  // list is read again.

  // Whole, and with nothing written to the graph since it began (its own mends included, which the
  // next pass then checks): stamped, so that a pass before the next write reads nothing.
  if (!readAll) co_return;
  try {
    auto stamping = store()->run([writes = start.writes](Platform::ModelContext& context) {
      if (graphWrites(context) != writes) return;
      context.putStamp<SDTaskDo>(graphCheckedStamp);
      context.putStamp<SDProject>(graphCheckedStamp);
      context.putStamp<SDProjectSection>(graphCheckedStamp);
      context.save();
    });
    co_await std::move(stamping);
  } catch (const Platform::CancellationError&) {
    throw;
  } catch (const std::exception& error) {
    // Without the stamp the next pass only reads the graph again.
    logger.error("Error stamping the checked task graph: {}", Platform::privHash(std::string(error.what())));
  }
}

Platform::Async<void> TaskDatabase::refileHere(TaskDo task) const {
  // The stored stamp and changed mark stay, and nothing is uploaded: the cloud keeps where the
  // user filed the task. The next pull's copy of it, as new as this one, is applied over this
  // filing, and the check files it here again only while the project or section is still missing.
  // Within one turn of the store, and only while the stored copy is still the one the pass read:
  // a save made meanwhile is newer than this filing and stays.
  auto writing = store()->run([task](Platform::ModelContext& context) {
    auto records = context.fetch(Platform::FetchDescriptor<SDTaskDo>(Platform::Property("id") == task.id));
    if (records.empty() || records.front().updatedAt != task.updatedAt) return false;
    auto& record = records.front();
    auto before = record.persistentValues();
    const bool changedHere = record.hadChanges;
    record.update(task);
    record.hadChanges = changedHere;
    context.change(record, std::move(before));
    context.save();
    return true;
  });
  if (co_await std::move(writing)) Platform::Shared{SharedKeys::allTasks}.upsert(task);
}

// --- sync and maintenance ------------------------------------------------------------------------

Platform::Async<void> TaskDatabase::syncLocalChanges() const {
  // A failed read fails the upload: an empty list would upload nothing and report success.
  auto reading = readAllTasks();
  const auto tasks = co_await std::move(reading);
  const auto cloud = taskCloud();
  for (const auto& task : tasks) {
    auto uploading = cloud->uploadTask(task);
    co_await std::move(uploading);
  }
}

Platform::Async<void> TaskDatabase::generateRepeatingTasks() const {
  try {
    // Only a task with rule text can be a repeating one: without any, nothing is read further.
    auto looking = store()->fetchTasks(Platform::Property("repeatInterval") != std::nullopt);
    const auto withRules = co_await std::move(looking);
    if (std::none_of(withRules.begin(), withRules.end(), [](const TaskDo& task) { return isRepeatingTemplate(task); })) {
      co_return;
    }
    auto reading = fetchAllTasks();
    const auto tasks = co_await std::move(reading);
    std::vector<TaskDo> templates;
    std::vector<TaskDo> pool;
    for (const auto& task : tasks) {
      if (!task.recurrence) {
        pool.push_back(task);
      } else if (isRepeatingTemplate(task)) {
        templates.push_back(task);
      }
    }
    const auto calendar = Platform::Calendar::autoupdatingCurrent();
    // One repeating task whose pass fails (its list full, a refused save) leaves the others to run.
    for (auto& repeating : templates) {
      const std::string id = repeating.id;
      try {
        auto generating = addDueOccurrences(std::move(repeating), calendar, pool);
        co_await std::move(generating);
      } catch (const Platform::CancellationError&) {
        throw;
      } catch (const std::exception& error) {
        logger.error("Error generating repeating tasks of {}: {}", Platform::priv(id), Platform::priv(describe(error)));
      }
    }
  } catch (const std::exception& error) {
    logger.error("Error generating repeating tasks: {}", Platform::priv(describe(error)));
  }
}

Platform::Async<void> TaskDatabase::updateTasksForTag(std::string tagID) const {
  auto reading = fetchAllTasks();
  const auto tasks = co_await std::move(reading);
  for (const auto& task : tasks) {
    if (std::find(task.tags.begin(), task.tags.end(), tagID) == task.tags.end()) {
      continue;
    }
    auto changed = task;
    std::erase(changed.tags, tagID);
    auto saving = updateTask(std::move(changed), now());
    co_await std::move(saving);
  }
}

}  // namespace Vorna
