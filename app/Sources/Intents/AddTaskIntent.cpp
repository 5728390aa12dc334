/*
 * Checks the input, writes a new task to the store, then adds it to the shared list and, if asked,
 * uploads it. The order matters: a rejected title or project, or a store error, ends perform()
 * before the shared list or the cloud sees the task. The upload comes last and cannot undo the
 * earlier steps.
 */
#include "app/Sources/Intents/AddTaskIntent.hpp"

#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClientKey.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TaskFirestoreClient.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/Intents/VornaIntentError.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {
namespace {

// These ids are accepted without looking for a project in the store.
bool isBuiltInList(const std::string& id) { return id == "inbox" || id == "completed" || id == "deleted"; }

}  // namespace

AddTaskIntent::AddTaskIntent() : swiftData(Platform::Dependency<SwiftDataKey>{}()) {}

Platform::Async<AddTaskIntent::Result> AddTaskIntent::perform() const {
  // The coroutine holds its own reference to the store across the awaits. Other members are still
  // read through `this` after them, so the intent has to outlive the running operation.
  const auto store = swiftData;
  // The trimmed title is what gets stored and shown: "  Buy milk " becomes "Buy milk", and a title
  // of spaces alone is rejected.
  const auto title = Platform::Text::trimmingWhitespaceAndNewlines(taskTitle);
  if (title.empty()) throw VornaIntentError(VornaIntentError::Code::emptyTitle);

  const std::string target = project ? project->id : "inbox";
  if (!isBuiltInList(target) && !(co_await store->fetchProject(target))) {
    throw VornaIntentError(VornaIntentError::Code::projectNotFound);
  }

  ZelCore::TaskDo::Fields fields;
  fields.id = Platform::Dependency<Platform::UUIDKey>{}()().uuidString();
  fields.title = title;
  fields.notes = notes.value_or("");
  fields.projectID = target;
  // The section takes the same id as the project, so without a project both are "inbox".
  fields.sectionID = target;
  fields.creationDate = Platform::Dependency<Platform::DateKey>{}()();
  ZelCore::TaskDo task(std::move(fields));
  const TaskEntity entity{task.id, task.title,
                          project ? project->title : ZelCore::Project::makeBaseProject("inbox").title, std::nullopt};
  // The store call below moves `task` away, so the copy serves the shared list and the upload;
  // `entity` is filled beforehand for the same reason.
  const ZelCore::TaskDo added = task;
  co_await store->addTask(std::move(task));
  // A window of this process shows the task at once: its lists read the shared collection, which
  // is read from the store only at the start and at a sync.
  Platform::Shared{SharedKeys::allTasks}.append(added);
  if (uploadsAtOnce) {
    // Behind the sync gate like any upload; a failure leaves the task to the next pull.
    std::optional<std::string> failure;
    try {
      co_await Platform::Dependency<FirestoreClientKey>{}()->taskClient->uploadTask(added);
    } catch (const std::exception& error) {
      // Kept as text and only logged, because the task is already stored and the caller still gets
      // its result.
      failure = error.what();
    }
    if (failure) Platform::Logger{"Intents"}.error("Error uploading the added task: {}", Platform::priv(*failure));
  }

  auto dialog = LocalizedStringKey("Task “%@” added.", {entity.title}).localizedText().value_or("");
  co_return Result{entity, std::move(dialog)};
}

}  // namespace Vorna
