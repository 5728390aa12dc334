// The task store's reads, adding and saving.

#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"

#include <algorithm>

#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/SDProject.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "app/Sources/Data/SwiftData/SwiftDataTaskError.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabaseServices.hpp"
#include "app/Sources/Data/SwiftData/TaskListID.hpp"
#include "app/Sources/Data/SwiftData/TaskListRules.hpp"
#include "app/Sources/Data/SwiftData/WorkspaceLimitValidator.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Intents/WidgetCenter.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

using namespace TaskDatabaseServices;
using ZelCore::TaskDo;

namespace {

const char* const widgetKinds[] = {"com.kobrant.widgets.today-tasks", "com.kobrant.widgets.up-next",
                                   "com.kobrant.widgets.project-tasks"};

void reloadTaskWidgets() {
  const auto widgets = Platform::Dependency<Platform::WidgetCenterKey>{}();
  for (const auto* kind : widgetKinds) {
    widgets->reloadTimelines(kind);
  }
}

// Whether a task filed under `projectID` needs that project stored.
bool needsStoredProject(const std::string& projectID) {
  return projectID != TaskListID::inbox && projectID != TaskListID::completed && projectID != TaskListID::deleted;
}

// Inserts `task`, or (none given) one built at `created` after the greatest index of its list,
// in the caller's turn of the store actor: the project is looked for and the index read in the
// turn that inserts, so the project cannot go and no task can take that index in between.
void insertInTurn(Platform::ModelContext& context, std::optional<TaskDo>& task, const std::string& id,
                  const std::string& projectID, const std::optional<std::string>& sectionID, Platform::Date created) {
  if (needsStoredProject(projectID) &&
      context.fetchCount(Platform::FetchDescriptor<SDProject>(Platform::Property("id") == projectID)) == 0) {
    throw SwiftDataTaskError(SwiftDataTaskError::Code::invalidProjectID);
  }
  if (!task) {
    const auto listID = sectionID.value_or(projectID);
    // Only the list's greatest index is needed, so one task is read, not the whole list.
    const auto greatest =
        context.fetchGreatest(Platform::FetchDescriptor<SDTaskDo>(Platform::Property("sectionID") == listID), "index");
    const auto greatestIndex = greatest ? std::optional(std::get<std::int64_t>(*greatest)) : std::nullopt;
    task = TaskListRules::makeNewTask(id, projectID, listID, TaskListRules::nextIndexAfter(greatestIndex), created);
  }
  auto record = SDTaskDo::initFromTaskDo(*task);
  context.insert(record);
}

}  // namespace

// --- reading -------------------------------------------------------------------------------------

Platform::Async<std::optional<TaskDo>> TaskDatabase::fetchTask(std::string id) const {
  auto reading = store()->fetchTask(std::move(id));
  co_return co_await std::move(reading);
}

Platform::Async<Platform::IdentifiedArray<TaskDo>> TaskDatabase::fetchAllTasks() const {
  try {
    auto reading = readAllTasks();
    co_return co_await std::move(reading);
  } catch (const std::exception& error) {
    logger.error("Error fetching all tasks: {}", Platform::privHash(std::string(error.what())));
  }
  co_return Platform::IdentifiedArray<TaskDo>{};
}

Platform::Async<Platform::IdentifiedArray<TaskDo>> TaskDatabase::readAllTasks() const {
  auto reading = store()->fetchTasks();
  std::vector<TaskDo> tasks = co_await std::move(reading);
  sortTasksByIndex(tasks);
  // Built in one pass; of a duplicated id the first in order stays, as appending one by one keeps.
  co_return Platform::IdentifiedArray<TaskDo>(std::move(tasks));
}

bool TaskDatabase::isCompletedLater(const TaskDo& a, const TaskDo& b) {
  // An absent date orders before every present one: the distant past.
  return a.completionDate > b.completionDate;
}

bool TaskDatabase::isDeletedLater(const TaskDo& a, const TaskDo& b) { return a.deletionDate > b.deletionDate; }

bool TaskDatabase::isStartingEarlier(const TaskDo& a, const TaskDo& b, Platform::Date now) {
  return a.startDate.value_or(now) < b.startDate.value_or(now);
}

// --- adding --------------------------------------------------------------------------------------

Platform::Async<void> TaskDatabase::addTaskUndoable(std::string id, std::optional<TaskDo> task, std::string projectID,
                                                    std::optional<std::string> sectionID, bool select) const {
  const auto db = store();
  auto step = db->withUndoGroup("Add Task", [this, id = std::move(id), task = std::move(task),
                                             projectID = std::move(projectID), sectionID = std::move(sectionID),
                                             select]() { return addTask(id, task, projectID, sectionID, select); });
  co_await std::move(step);
}

Platform::Async<void> TaskDatabase::addTask(std::string id, std::optional<TaskDo> task, std::string projectID,
                                            std::optional<std::string> sectionID, bool select) const {
  // The limit is checked on the task as it would be filed (its index does not count).
  auto checked = task ? *task
                      : TaskListRules::makeNewTask(id, projectID, sectionID.value_or(projectID), 0, now());
  // The check, the read of a stored task of the id and the insert of an unstored one share one
  // turn of the store actor; the check is given the stored copy when it is the checked task's own.
  const bool built = !task;
  const auto created = built ? now() : Platform::Date{};
  const auto db = store();
  auto checking = db->run([&id, &checked, &task, &projectID, &sectionID, created,
                           &memo = db->workspaceLimitMemo()](Platform::ModelContext& context) -> std::optional<TaskDo> {
    const auto records = context.fetch(Platform::FetchDescriptor<SDTaskDo>(Platform::Property("id") == id));
    auto stored = records.empty() ? std::nullopt : std::optional(records.front().toTaskDo());
    if (checked.id == id) {
      WorkspaceLimitValidator::checkTaskPerProject(context, memo, checked, stored ? &*stored : nullptr);
    } else {
      WorkspaceLimitValidator::checkTasksPerProject(context, memo, {checked});
    }
    if (!stored) insertInTurn(context, task, id, projectID, sectionID, created);
    return stored;
  });
  if (auto stored = co_await std::move(checking)) {
    // An id already stored is saved again; nothing is inserted or selected.
    auto saving = updateTask(std::move(*stored), now());
    co_await std::move(saving);
    co_return;
  }
  auto publishing = publishInsertedTask(std::move(*task), projectID == TaskListID::inbox && built, select);
  co_await std::move(publishing);
}

Platform::Async<void> TaskDatabase::insertNewTask(std::string id, std::optional<TaskDo> task, std::string projectID,
                                                  std::optional<std::string> sectionID, bool select) const {
  auto reading = fetchTask(id);
  if (auto stored = co_await std::move(reading)) {
    // An id already stored is saved again; nothing is inserted or selected.
    auto saving = updateTask(std::move(*stored), now());
    co_await std::move(saving);
    co_return;
  }
  auto inserting =
      insertUnstoredTask(std::move(id), std::move(task), std::move(projectID), std::move(sectionID), select);
  co_await std::move(inserting);
}

Platform::Async<void> TaskDatabase::insertUnstoredTask(std::string id, std::optional<TaskDo> task,
                                                       std::string projectID, std::optional<std::string> sectionID,
                                                       bool select) const {
  const bool built = !task;
  const auto created = built ? now() : Platform::Date{};
  auto inserting = store()->run([&task, &id, &projectID, &sectionID, created](Platform::ModelContext& context) {
    insertInTurn(context, task, id, projectID, sectionID, created);
  });
  co_await std::move(inserting);
  auto publishing = publishInsertedTask(std::move(*task), projectID == TaskListID::inbox && built, select);
  co_await std::move(publishing);
}

Platform::Async<void> TaskDatabase::publishInsertedTask(TaskDo task, bool builtInInbox, bool select) const {
  Platform::Shared allTasks{SharedKeys::allTasks};
  allTasks.append(task);
  if (select) {
    Platform::Shared selectedTask{SharedKeys::selectedTask};
    selectedTask.set(task.id);
  }
  auto uploading = taskCloud()->uploadTask(task);
  co_await std::move(uploading);
  if (builtInInbox) {
    reloadTaskWidgets();
  }
}

// --- saving --------------------------------------------------------------------------------------

Platform::Async<void> TaskDatabase::updateTask(TaskDo task, Platform::Date moment) const {
  auto saving = saveTask(std::move(task), moment, PublishUpload::whenCloudHoldsTask);
  co_await std::move(saving);
}

Platform::Async<std::optional<TaskDo>> TaskDatabase::saveTask(TaskDo task, Platform::Date moment,
                                                              PublishUpload upload) const {
  auto saving = saveTask(std::move(task), moment, upload, nullptr);
  co_return co_await std::move(saving);
}

Platform::Async<std::optional<TaskDo>> TaskDatabase::saveTask(TaskDo task, Platform::Date moment, PublishUpload upload,
                                                              std::shared_ptr<const StoredTaskRead> read) const {
  auto stamped = std::move(task);
  stamped.updatedAt = moment;
  const auto clockNow = now();

  // The freshness tests, the limit check and the write run in one turn of the store actor, so no
  // newer copy can be stored between a test and the write and then be overwritten by this one.
  // The cache is asked again after the check: the main actor may have taken a newer copy meanwhile.
  enum class Outcome { stale, staleAfterValidation, written };
  const auto db = store();
  auto writing = db->run([this, &stamped, clockNow, &read, &memo = db->workspaceLimitMemo()](Platform::ModelContext& context) {
    std::vector<SDTaskDo> records;
    if (read && read->record.id == stamped.id && read->taskWrites == context.writeCount<SDTaskDo>()) {
      records.push_back(read->record);
    } else {
      records = context.fetch(Platform::FetchDescriptor<SDTaskDo>(Platform::Property("id") == stamped.id));
    }
    const auto stored = records.empty() ? std::nullopt : std::optional(records.front().toTaskDo());
    stampAfterCopiesAhead(stamped, stored ? &*stored : nullptr, clockNow);
    if (stored && stamped.isOlderVersion(*stored)) return Outcome::stale;
    if (!isFreshAgainstCache(stamped)) return Outcome::stale;
    WorkspaceLimitValidator::checkTaskPerProject(context, memo, stamped, stored ? &*stored : nullptr);
    stampAfterCopiesAhead(stamped, nullptr, clockNow);
    if (!isFreshAgainstCache(stamped)) return Outcome::staleAfterValidation;
    if (!records.empty()) {
      auto& record = records.front();
      auto readValues = record.persistentValues();
      record.update(stamped);
      // Changed here until the cloud takes this copy (the task client clears the mark then).
      record.hadChanges = true;
      context.change(record, std::move(readValues));
    }
    context.save();
    return Outcome::written;
  });
  const auto outcome = co_await std::move(writing);
  if (outcome == Outcome::stale) {
    logger.debug("Ignored stale task update {}", Platform::priv(stamped.id));
    co_return std::nullopt;
  }
  if (outcome == Outcome::staleAfterValidation) {
    logger.debug("Ignored stale task update after validation {}", Platform::priv(stamped.id));
    co_return std::nullopt;
  }
  if (!isFreshAgainstCache(stamped)) {
    logger.debug("Skipped publishing stale task update {}", Platform::priv(stamped.id));
    co_return std::nullopt;
  }
  auto publishing = publishTaskUpdate(stamped, upload);
  co_await std::move(publishing);
  co_return stamped;
}

}  // namespace Vorna
