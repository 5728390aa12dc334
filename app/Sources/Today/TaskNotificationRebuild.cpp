/*
 * Brings the pending task reminders in line with the stored tasks. Callers use request, which
 * starts run in the background or, if it is already going, marks one more pass; run repeats
 * rebuildOnce until no mark is left. running_ and again_ carry that state between them under
 * mutex_. A pass reads the tasks, removes the pending task requests and then adds the ones still
 * due.
 */
#include "app/Sources/Today/TaskNotificationRebuild.hpp"

#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/TaskUtils/TaskReminderRequest.hpp"
#include "app/Sources/Notifications/NotificationManager.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace {

// Every stored task with a reminder in the task store's order (by index), a failed read thrown: the
// task store's own fetchAllTasks gives an empty list on failure, which would read as "no reminders".
// Only tasks with a reminder are scheduled, so the others are not read: at start-up this read
// shares the store actor with the first load.
Platform::Async<Platform::IdentifiedArray<ZelCore::TaskDo>> readStoredTasks() {
  const auto store = Platform::Dependency<SwiftDataKey>{}();
  auto reading = store->fetchTasks(Platform::Property("reminder") != std::nullopt);
  std::vector<ZelCore::TaskDo> tasks = co_await std::move(reading);
  TaskDatabase::sortTasksByIndex(tasks);
  co_return Platform::IdentifiedArray<ZelCore::TaskDo>(std::move(tasks));
}

}  // namespace

// An empty function counts as none given and selects the store read above.
TaskNotificationRebuild::TaskNotificationRebuild(ReadTasks read)
    : read_(read ? std::move(read) : ReadTasks(&readStoredTasks)) {}

std::vector<std::string> TaskNotificationRebuild::pendingTaskNotificationIDs(
    const Platform::UserNotificationCenter& center) {
  std::vector<std::string> ids;
  for (const Platform::NotificationRequest& request : center.pendingNotificationRequests()) {
    const Platform::Json& info = request.content.userInfo;
    if (!info.is_object()) continue;
    // Requests without a text taskID are not listed, so a rebuild leaves them pending.
    const auto found = info.find("taskID");
    if (found != info.end() && found->is_string()) ids.push_back(request.identifier);
  }
  return ids;
}

// Takes no lock and looks at no flag: passes are kept one at a time by request and run, not here.
Platform::Async<void> TaskNotificationRebuild::rebuildOnce() const {
  const auto manager = Platform::Dependency<NotificationManagerProvider>{}();
  const auto& center = manager->center();
  // Comes before the read, so the badge is cleared even when reading fails.
  center->setBadgeCount(0);

  Platform::IdentifiedArray<ZelCore::TaskDo> tasks;
  try {
    auto reading = read_();
    tasks = co_await std::move(reading);
  } catch (const Platform::CancellationError&) {
    throw;
  } catch (const std::exception& error) {
    // Nothing was removed yet: the reminders already scheduled stay.
    logger_.error("Error rebuilding task notifications: {}", Platform::priv(std::string(error.what())));
    co_return;
  }

  // From here to the end nothing is awaited, so the coroutine does not suspend between removing
  // the old requests and adding the new ones.
  for (const std::string& id : pendingTaskNotificationIDs(*center)) center->removePendingNotificationRequests({id});

  // Read once, so every task in this pass is judged against the same moment.
  const Platform::Date now = Platform::Dependency<Platform::DateKey>{}()();
  const Platform::Calendar calendar = Platform::Calendar::current();
  for (const ZelCore::TaskDo& task : tasks) {
    // A reader passed to the constructor may also return tasks without a reminder, and the lines
    // below dereference it.
    if (!task.reminder) continue;
    if (task.projectID == "deleted" || task.projectID == "completed") continue;
    // Strictly later: with now at 09:00, a reminder for 09:00 is skipped and one for 09:01 is
    // scheduled.
    if (!(*task.reminder > now)) continue;
    center->add(TaskReminderRequest::make(task, *task.reminder, now, calendar),
                [manager, id = task.id](std::optional<Platform::NotificationError> error) {
                  manager->logScheduleError(error, id);
                });
  }
}

void TaskNotificationRebuild::request() {
  {
    const std::lock_guard lock(mutex_);
    if (running_) {
      // A flag and not a count: three calls during one pass lead to a single further pass.
      again_ = true;
      return;
    }
    // Set under the same lock as the check, so two callers cannot both start a loop.
    running_ = true;
  }
  // shared_from_this needs the object to be owned by a shared_ptr, as liveValue makes it.
  Platform::spawn([self = shared_from_this()] { return self->run(); }, Platform::TaskPriority::utility);
}

Platform::Async<void> TaskNotificationRebuild::run() {
  for (;;) {
    try {
      auto rebuilding = rebuildOnce();
      co_await std::move(rebuilding);
    } catch (const std::exception& error) {
      logger_.error("Error rebuilding task notifications: {}", Platform::priv(std::string(error.what())));
    }
    // Shares the lock with request: a call either sets again_ before this check, or finds running_
    // false and starts a new loop, so none is lost.
    const std::lock_guard lock(mutex_);
    if (!again_) {
      running_ = false;
      co_return;
    }
    // Cleared before the next pass begins, so a request made during that pass earns another.
    again_ = false;
  }
}

TaskNotificationRebuildKey::Value TaskNotificationRebuildKey::liveValue() {
  return std::make_shared<TaskNotificationRebuild>();
}
TaskNotificationRebuildKey::Value TaskNotificationRebuildKey::testValue() { return liveValue(); }

}  // namespace Vorna
