/*
 * Completes and reopens projects. Completing marks the project and its open tasks in the store
 * within one undo step, then raises the user's count of completed tasks, and completeProjectBody
 * finally reads the stored records back to update the shared lists, the cloud and the widgets.
 * Reopening changes the project and goes through the same publishing with an empty task list. The
 * steps are awaited in order, because publishing sends what the store holds by then.
 */
#include <array>
#include <string_view>

#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Sources/Data/SwiftData/UserDatabase.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Intents/WidgetCenter.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

constexpr std::array<std::string_view, 3> completionWidgetKinds = {
    "com.kobrant.widgets.today-tasks", "com.kobrant.widgets.up-next", "com.kobrant.widgets.project-tasks"};

std::shared_ptr<ModelActorDatabase> store() { return Platform::Dependency<SwiftDataKey>{}(); }

// The change inside the undo step; a function of its own so that the coroutine owns its arguments.
Platform::Async<void> markCompleted(std::shared_ptr<ModelActorDatabase> db, std::string id,
                                    std::vector<std::string> taskIDs, Platform::Date instant) {
  auto marking = db->setProjectCompletion(id, true, instant);
  co_await std::move(marking);
  auto moving = db->completeTasks(std::move(taskIDs), instant);
  co_await std::move(moving);
}

}  // namespace

Platform::Async<void> ProjectDatabase::completeProject(std::string id) const {
  if (isBaseProjectID(id)) co_return;
  const auto db = store();
  // One instant for the project and every task it completes.
  const auto instant = Platform::Dependency<Platform::DateKey>{}()();
  // Read before anything is marked: once markCompleted has run, the filter on "done" would no
  // longer find these tasks, and neither the count nor the publishing would know them.
  auto reading = db->fetchTasks(Platform::Property("projectID") == id && Platform::Property("done") == false);
  const auto open = co_await std::move(reading);
  std::vector<std::string> taskIDs;
  taskIDs.reserve(open.size());
  for (const auto& task : open) taskIDs.push_back(task.id);

  auto completing = db->withUndoGroup("Complete Project",
                                      [db, id, taskIDs, instant] { return markCompleted(db, id, taskIDs, instant); });
  co_await std::move(completing);

  if (!taskIDs.empty()) {
    const auto users = Platform::Dependency<DataManagerKey>{}().userDB;
    auto loading = users->loadUserInfo();
    auto info = co_await std::move(loading);
    // A count not yet set starts from 0: with three open tasks, an unset count becomes 3 and a
    // count of 10 becomes 13.
    info.completedTasks = info.completedTasks.value_or(0) + static_cast<std::int64_t>(taskIDs.size());
    auto saving = users->saveUserInfo(std::move(info));
    co_await std::move(saving);
  }
  auto publishing = completeProjectBody(std::move(id), std::move(taskIDs));
  co_await std::move(publishing);
}

// Hands on no task ids and leaves the user's count as it is.
Platform::Async<void> ProjectDatabase::uncompleteProject(std::string id) const {
  if (isBaseProjectID(id)) co_return;
  const auto db = store();
  auto reopening =
      db->withUndoGroup("Uncomplete Project", [db, id] { return db->setProjectCompletion(id, false, std::nullopt); });
  co_await std::move(reopening);
  auto publishing = completeProjectBody(std::move(id), {});
  co_await std::move(publishing);
}

Platform::Async<void> ProjectDatabase::completeProjectBody(std::string id, std::vector<std::string> taskIDs) const {
  const auto clients = Platform::Dependency<FirestoreClientKey>{}();
  auto reading = fetchProject(id);
  // A project gone from the store by now is skipped, while its tasks are still published. The
  // shared list takes its copy first, since the upload moves the project away.
  if (auto project = co_await std::move(reading)) {
    Platform::Shared(SharedKeys::allProjects).upsert(*project);
    auto uploading = clients->projectClient->uploadProject(std::move(*project));
    co_await std::move(uploading);
  }
  // Empty when reopening, and when the completed project had no open task; the widgets are then
  // not reloaded either.
  if (taskIDs.empty()) co_return;
  const auto db = store();
  for (auto& taskID : taskIDs) {
    auto taskReading = db->fetchTask(std::move(taskID));
    auto task = co_await std::move(taskReading);
    // A task no longer in the store is left out, and the rest go on.
    if (!task) continue;
    Platform::Shared(SharedKeys::allTasks).upsert(*task);
    auto uploading = clients->taskClient->uploadTask(std::move(*task));
    co_await std::move(uploading);
  }
  const auto widgets = Platform::Dependency<Platform::WidgetCenterKey>{}();
  for (const auto kind : completionWidgetKinds) widgets->reloadTimelines(kind);
}

}  // namespace Vorna
