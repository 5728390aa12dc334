// Repeating tasks: the instances of one repeating task up to today, and the cursor that marks the
// last day dealt with.

#include <utility>

#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/TaskUtils/DueOccurrenceWalk.hpp"
#include "app/Sources/Data/TaskUtils/KnownTaskList.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"

namespace Vorna {

using Platform::Async;
using Platform::Date;
using Platform::Dependency;
using ZelCore::TaskDo;

Async<void> TaskDatabase::addDueOccurrences(TaskDo task, Platform::Calendar calendar,
                                            std::vector<TaskDo>& knownTasks) const {
  auto reading = fetchTask(task.id);
  const std::optional<TaskDo> stored = co_await std::move(reading);
  if (!stored || !stored->recurrence) co_return;
  const TaskDo& repeatingTask = *stored;

  // Only known tasks with the same title can cover a day; index those once for the whole walk.
  const std::string title = Platform::Text::normalizedNFC(repeatingTask.title);
  std::vector<TaskDo> sameTitle;
  for (const auto& known : knownTasks) {
    if (known.title == repeatingTask.title || Platform::Text::normalizedNFC(known.title) == title) {
      sameTitle.push_back(known);
    }
  }
  KnownTaskList candidates(std::move(sameTitle));

  const auto db = Dependency<SwiftDataKey>{}();
  const auto uuid = Dependency<Platform::UUIDKey>{}();
  DueOccurrenceWalk walk(repeatingTask, calendar, Dependency<Platform::DateKey>{}()());
  while (const auto day = walk.dueDay()) {
    if (candidates.coversDay(repeatingTask, *day, calendar)) {
      walk.advance();
      continue;
    }
    TaskDo instance = walk.makeInstance(uuid().uuidString());
    auto adding = db->withUndoGroup(
        "Add Task", [this, instance, projectID = repeatingTask.projectID, sectionID = repeatingTask.sectionID] {
          return insertNewTask(instance.id, instance, projectID, sectionID, false);
        });
    co_await std::move(adding);
    candidates.append(instance);
    knownTasks.push_back(std::move(instance));
    walk.advance();

    // The cursor goes onto the stored copy as it is now, so an edit of the repeating task made
    // while the walk runs is kept; a task deleted or stripped of its rule meanwhile is left alone.
    auto rereading = fetchTask(repeatingTask.id);
    const std::optional<TaskDo> current = co_await std::move(rereading);
    if (!current || !current->recurrence) co_return;
    auto recording = recordLastRepeatDate(*current, walk.currentDay());
    co_await std::move(recording);
  }
  auto finishing = saveRepeatSource(repeatingTask.id, walk.currentDay());
  co_await std::move(finishing);
}

std::optional<Date> TaskDatabase::moveDateToDay(const TaskDo& task, const Platform::Calendar& calendar, Date day) {
  return DueOccurrenceWalk::moveDateToDay(task, calendar, day);
}

Async<void> TaskDatabase::recordLastRepeatDate(TaskDo task, Date day) const {
  task.lastRepeatDate = day;
  auto saving = updateTask(std::move(task), Dependency<Platform::DateKey>{}()());
  co_await std::move(saving);
}

Async<void> TaskDatabase::saveRepeatSource(std::string taskID, Date day) const {
  auto reading = fetchTask(std::move(taskID));
  std::optional<TaskDo> stored = co_await std::move(reading);
  if (!stored || stored->lastRepeatDate == day) co_return;
  stored->lastRepeatDate = day;
  auto saving = updateTask(std::move(*stored), Dependency<Platform::DateKey>{}()());
  co_await std::move(saving);
}

}  // namespace Vorna
