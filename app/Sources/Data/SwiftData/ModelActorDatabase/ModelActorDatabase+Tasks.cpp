/*
 * Stores, reads and changes tasks, as closures that run executes with the model context. Lists of
 * tasks are converted as they are fetched, while edits look up one record by id and pass it back
 * through change. Index questions are put to the store as grouped or greatest-value queries,
 * without building tasks. Completing a task moves it to "completed" and notes where it came from,
 * which is what fetchArchivedTasks searches by.
 */
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"

#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Concurrency/Asio.hpp"

#include <algorithm>
#include <utility>

namespace Vorna {

using Platform::FetchDescriptor;
using Platform::Property;
using ZelCore::TaskDo;

namespace {

// Task reads carry no sort key: where a result is ordered it is sorted afterwards, stably, so
// tasks of equal index keep the store's order.
void sortByIndex(std::vector<TaskDo>& tasks) {
  std::stable_sort(tasks.begin(), tasks.end(), [](const TaskDo& a, const TaskDo& b) { return a.index < b.index; });
}

// The record arrives as an rvalue and is given up to toTaskDo, so its contents can be moved into
// the task instead of copied.
std::vector<TaskDo> fetchTaskValues(Platform::ModelContext& context, Platform::Predicate predicate) {
  return context.fetchConverted(FetchDescriptor<SDTaskDo>(std::move(predicate)),
                                [](SDTaskDo&& record) { return std::move(record).toTaskDo(); });
}

std::optional<SDTaskDo> firstTask(Platform::ModelContext& context, const std::string& id) {
  auto records = context.fetch(FetchDescriptor<SDTaskDo>(Property("id") == id));
  if (records.empty()) return std::nullopt;
  return std::move(records.front());
}

}  // namespace

Platform::Async<void> ModelActorDatabase::addTask(TaskDo task) {
  return run([task = std::move(task)](Platform::ModelContext& context) {
    auto record = SDTaskDo::initFromTaskDo(task);
    context.insert(record);
    context.save();
  });
}

Platform::Async<std::optional<TaskDo>> ModelActorDatabase::fetchTask(std::string id) {
  return run([id = std::move(id)](Platform::ModelContext& context) -> std::optional<TaskDo> {
    auto record = firstTask(context, id);
    if (!record) return std::nullopt;
    return record->toTaskDo();
  });
}

Platform::Async<std::vector<TaskDo>> ModelActorDatabase::fetchTasks(Platform::Predicate filter) {
  return run([filter = std::move(filter)](Platform::ModelContext& context) { return fetchTaskValues(context, filter); });
}

Platform::Async<std::vector<TaskDo>> ModelActorDatabase::fetchAllTasks() { return fetchTasks({}); }

Platform::Async<std::vector<TaskDo>> ModelActorDatabase::fetchTasksInList(std::string sectionID) {
  return run([sectionID = std::move(sectionID)](Platform::ModelContext& context) {
    auto tasks = fetchTaskValues(context, Property("sectionID") == sectionID);
    // Sorted here because the fetch sets no order; fetchTasks returns its tasks unsorted.
    sortByIndex(tasks);
    return tasks;
  });
}

Platform::Async<std::vector<std::pair<std::string, std::vector<std::int64_t>>>>
ModelActorDatabase::fetchTaskIndexesByList() {
  return run([](Platform::ModelContext& context) {
    std::vector<std::pair<std::string, std::vector<std::int64_t>>> lists;
    for (const auto& group : context.fetchGroupCounts(FetchDescriptor<SDTaskDo>(), {"sectionID", "index"})) {
      const auto& listID = std::get<std::string>(group.values[0]);
      // Starts a new list when the section changes, which relies on groups of one section standing
      // next to each other; otherwise a section would appear twice.
      if (lists.empty() || lists.back().first != listID) lists.emplace_back(listID, std::vector<std::int64_t>{});
      // Repeats the index once per task: the groups (A, 0) twice, (A, 3) once and (B, 1) once give
      // A: 0, 0, 3 and B: 1.
      lists.back().second.insert(lists.back().second.end(), group.count, std::get<std::int64_t>(group.values[1]));
    }
    return lists;
  });
}

Platform::Async<std::optional<std::int64_t>> ModelActorDatabase::fetchGreatestTaskIndex(std::string sectionID) {
  return run([sectionID = std::move(sectionID)](Platform::ModelContext& context) -> std::optional<std::int64_t> {
    const auto greatest = context.fetchGreatest(FetchDescriptor<SDTaskDo>(Property("sectionID") == sectionID), "index");
    // An empty section gives nullopt, which callers can tell from a greatest index of 0.
    if (!greatest) return std::nullopt;
    return std::get<std::int64_t>(*greatest);
  });
}

Platform::Async<std::vector<TaskDo>> ModelActorDatabase::fetchTasksForDay(Platform::Date day) {
  return run([day](Platform::ModelContext& context) {
    auto timed = fetchTaskValues(context, Property("endDateIncludesTime") == true);
    const auto calendar = Platform::Calendar::current();
    // Read once, so that tasks without a start date are judged by the same moment even if midnight
    // passes during the loop.
    const auto now = Platform::Date::now();
    std::vector<TaskDo> tasks;
    for (auto& task : timed) {
      // A task without a start date counts as today's, so it appears only when day is today.
      // Moving it out is fine because timed is not used again.
      if (calendar.isDateInSameDayAs(task.startDate.value_or(now), day)) tasks.push_back(std::move(task));
    }
    sortByIndex(tasks);
    return tasks;
  });
}

Platform::Async<std::vector<TaskDo>> ModelActorDatabase::fetchArchivedTasks(std::string projectID) {
  return run([projectID = std::move(projectID)](Platform::ModelContext& context) {
    // A completed or deleted task no longer carries its project in projectID, so its former
    // project is matched instead. The result is unsorted.
    return fetchTaskValues(context, Property("beforeDoneProjectID") == projectID &&
                                        (Property("projectID") == "completed" || Property("projectID") == "deleted"));
  });
}

Platform::Async<void> ModelActorDatabase::updateTask(TaskDo task, bool hadChanges) {
  return run([task = std::move(task), hadChanges](Platform::ModelContext& context) {
    if (auto record = firstTask(context, task.id)) {
      // Copied before update overwrites them, so change receives the values as they were stored.
      auto stored = record->persistentValues();
      record->update(task);
      record->hadChanges = hadChanges;
      context.change(*record, std::move(stored));
    }
    context.save();
  });
}

Platform::Async<void> ModelActorDatabase::markTaskSent(std::string id, std::optional<Platform::Date> sent) {
  return run([id = std::move(id), sent](Platform::ModelContext& context) {
    auto record = firstTask(context, id);
    // The flag is cleared only if the task still has the timestamp that was sent. A task sent as
    // of 10:00 and edited at 10:01 keeps its flag, so the newer edit still counts as unsent.
    if (!record || !record->hadChanges || record->updatedAt != sent) return;
    auto stored = record->persistentValues();
    record->hadChanges = false;
    context.change(*record, std::move(stored));
    context.save();
  });
}

Platform::Async<void> ModelActorDatabase::completeTasks(std::vector<std::string> ids, Platform::Date date) {
  return run([ids = std::move(ids), date](Platform::ModelContext& context) {
    for (const auto& id : ids) {
      auto record = firstTask(context, id);
      // A missing task is skipped and the rest are still completed.
      if (!record) continue;
      // The origin must be copied before projectID and sectionID are overwritten below. Pass only
      // tasks not yet completed: for a completed one, "completed" would be noted as its origin.
      record->beforeDoneProjectID = record->projectID;
      record->beforeDoneSectionID = record->sectionID;
      record->completionDate = date;
      record->done = true;
      record->projectID = "completed";
      record->sectionID = "completed";
      record->updatedAt = date;
      record->hadChanges = true;
      context.change(*record);
    }
  });
}

Platform::Async<void> ModelActorDatabase::deleteTask(std::string id) {
  return run([id = std::move(id)](Platform::ModelContext& context) {
    // Removes the record itself, unlike completion, after which fetchArchivedTasks can still find
    // the task.
    if (auto record = firstTask(context, id)) context.remove(*record);
  });
}

}  // namespace Vorna
