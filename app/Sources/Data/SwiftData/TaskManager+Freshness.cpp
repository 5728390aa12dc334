// The task store's last-writer-wins tests, its reminder requests, the publishing of a saved task
// and the application of a task that arrives from the cloud.

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TaskFirestoreClient.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/TaskUtils/TaskReminderRequest.hpp"
#include "app/Sources/Data/TaskUtils/TaskReminderSchedulerKey.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/MoveIntoOrder.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Intents/WidgetCenter.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Notifications/NotificationRequest.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

using Platform::Async;
using Platform::Date;
using Platform::Dependency;
using ZelCore::TaskDo;

namespace {

constexpr std::string_view deletedListID = "deleted";

// The widgets that show tasks, reloaded after every publish in this order.
constexpr std::array<std::string_view, 3> taskWidgetKinds = {
    "com.kobrant.widgets.today-tasks", "com.kobrant.widgets.up-next", "com.kobrant.widgets.project-tasks"};

Async<void> markEdited(std::shared_ptr<ModelActorDatabase> db, std::string id, Date stamp) {
  db->editMarks().editedAt("task", id, stamp);
  co_return;
}

void replaceOrAppend(const TaskDo& task) {
  Platform::Shared allTasks{SharedKeys::allTasks};
  allTasks.upsert(task);
}

}  // namespace

Async<bool> TaskDatabase::isIncomingTaskFresh(TaskDo task) const {
  const auto db = Dependency<SwiftDataKey>{}();
  auto reading = db->fetchTask(task.id);
  const auto stored = co_await std::move(reading);
  if (stored && task.isOlderVersion(*stored)) co_return false;
  co_return isFreshAgainstCache(task);
}

bool TaskDatabase::isFreshAgainstCache(const TaskDo& task) const {
  Platform::Shared allTasks{SharedKeys::allTasks};
  return allTasks.withLock([&task](const Platform::IdentifiedArray<TaskDo>& tasks) {
    const TaskDo* cached = tasks.find(task.id);
    return cached == nullptr || !task.isOlderVersion(*cached);
  });
}

void TaskDatabase::stampAfterCopiesAhead(TaskDo& edit, const TaskDo* stored, Date now) const {
  // A copy stamped later than this computer's clock reads came from a computer whose clock runs
  // ahead; it cannot be an edit made here after this one, so the user's edit goes just after it
  // instead of being dropped as stale. A copy stamped between the edit and now is a later edit
  // and still wins. Compared, and lifted, by whole microseconds: the cloud keeps no finer stamp,
  // and an edit within the copy's microsecond would be the same moment there.
  const auto lift = [&edit, now](const std::optional<Date>& other) {
    if (other && *other > now && edit.updatedAt &&
        other->microsecondsSince1970() >= edit.updatedAt->microsecondsSince1970()) {
      edit.updatedAt = other->nextMicrosecond();
    }
  };
  if (stored != nullptr) lift(stored->updatedAt);
  Platform::Shared allTasks{SharedKeys::allTasks};
  lift(allTasks.withLock([&edit](const Platform::IdentifiedArray<TaskDo>& tasks) {
    const TaskDo* cached = tasks.find(edit.id);
    return cached != nullptr ? cached->updatedAt : std::nullopt;
  }));
}

Async<void> TaskDatabase::rescheduleTaskReminders(TaskDo task) const {
  const Date now = Dependency<Platform::DateKey>{}()();
  if (task.projectID == deletedListID || !task.reminder || *task.reminder <= now) {
    Dependency<TaskReminderSchedulerKey>{}()->removePending({task.id});
    co_return;
  }
  scheduleTaskReminder(task, *task.reminder);
}

void TaskDatabase::scheduleTaskReminder(const TaskDo& task, Date date) const {
  const auto reminders = Dependency<TaskReminderSchedulerKey>{}();
  reminders->removePending({task.id});
  const Date now = Dependency<Platform::DateKey>{}()();
  reminders->add(TaskReminderRequest::make(task, date, now, Platform::Calendar::current()));
}

Async<void> TaskDatabase::publishTaskUpdate(TaskDo task, PublishUpload upload) const {
  auto rescheduling = rescheduleTaskReminders(task);
  co_await std::move(rescheduling);
  replaceOrAppend(task);

  const auto cloud = Dependency<FirestoreClientKey>{}();
  bool shouldUpload = upload == PublishUpload::always;
  if (!shouldUpload) {
    // Only a task the cloud already holds is uploaded; with sync off the lookup answers nothing.
    // The lookup reads this computer's copy of the cloud: asking the server at every keystroke
    // cost a query per edit. A lookup that fails cannot tell that the cloud lacks the task, so the
    // upload goes to the queue rather than the edit staying on this computer alone: the pull of the
    // next sign-in keeps the newer local copy but sends only what the cloud lacks.
    std::optional<std::string> lookupFailure;
    try {
      auto looking = cloud->taskClient->holdsTask(task.id);
      shouldUpload = co_await std::move(looking);
    } catch (const Platform::CancellationError&) {
      throw;
    } catch (const std::exception& error) {
      lookupFailure = error.what();
    }
    if (lookupFailure) {
      logger.error("Could not look up task {} in Firestore; uploading it: {}", Platform::priv(task.id),
                   Platform::priv(*lookupFailure));
      shouldUpload = true;
    }
  }
  if (shouldUpload) {
    auto uploading = cloud->taskClient->uploadTask(task);
    co_await std::move(uploading);
  } else {
    // Not sent now (sync off, the session ended, or a task the cloud never had, which the next
    // pull sends): still an edit the cloud lacks, which a sign-out counts until the cloud holds it.
    // A task purged while the look-up ran is no edit: it marks nothing and forgets no deletion.
    const Date stamp = task.updatedAt.value_or(Dependency<Platform::DateKey>{}()());
    const auto db = Dependency<SwiftDataKey>{}();
    auto marking = db->unlessDeletedHere<SDTaskDo>("task", task.id, [db, id = task.id, stamp] {
      return markEdited(db, id, stamp);
    });
    co_await std::move(marking);
  }

  const auto widgets = Dependency<Platform::WidgetCenterKey>{}();
  for (const auto kind : taskWidgetKinds) widgets->reloadTimelines(kind);
}

Async<void> TaskDatabase::applyRemoteTask(TaskDo task) const {
  auto testing = isIncomingTaskFresh(task);
  if (!co_await std::move(testing)) {
    logger.debug("Ignored stale Firestore task {}", Platform::priv(task.id));
    co_return;
  }
  const auto db = Dependency<SwiftDataKey>{}();
  auto reading = db->fetchTask(task.id);
  const auto stored = co_await std::move(reading);
  if (!stored) {
    logger.debug("Inserted new task {}", Platform::priv(task.id));
    // Into the context only: the next save of the store writes it (a remote change is no user
    // action, and the cloud delivers it again should it be lost).
    auto inserting = db->insert(SDTaskDo::initFromTaskDo(task));
    co_await std::move(inserting);
    replaceOrAppend(task);
    co_return;
  }
  // The store keeps no user id, so a copy that differs only in it is the same task.
  TaskDo local = task;
  local.userID.clear();
  if (local == *stored) co_return;
  logger.debug("Modified task {}", Platform::priv(task.id));
  auto updating = db->updateTask(task, false);
  co_await std::move(updating);
  replaceOrAppend(task);
}

Async<void> TaskDatabase::applyRemoteTasks(std::vector<RemoteTaskChange> changes) const {
  if (changes.empty()) co_return;
  // Against the shared copies first, under their lock once for the batch.
  std::vector<bool> staleAgainstCache(changes.size(), false);
  {
    Platform::Shared allTasks{SharedKeys::allTasks};
    allTasks.withLock([&](const Platform::IdentifiedArray<TaskDo>& tasks) {
      for (std::size_t i = 0; i < changes.size(); ++i) {
        if (changes[i].kind != RemoteTaskChange::Kind::apply) continue;
        const TaskDo* cached = tasks.find(changes[i].task.id);
        staleAgainstCache[i] = cached != nullptr && changes[i].task.isOlderVersion(*cached);
      }
    });
  }
  struct Outcome {
    std::vector<TaskDo> written;
    std::vector<std::string> removed;
  };
  const auto db = Dependency<SwiftDataKey>{}();
  const Platform::Logger log = logger;
  auto applying = db->run([changes = std::move(changes), staleAgainstCache, log, db](Platform::ModelContext& context) {
    Outcome outcome;
    for (std::size_t i = 0; i < changes.size(); ++i) {
      const TaskDo& task = changes[i].task;
      auto records = context.fetch(Platform::FetchDescriptor<SDTaskDo>(Platform::Property("id") == task.id));
      if (changes[i].kind == RemoteTaskChange::Kind::remove) {
        if (!records.empty()) {
          // Saved here after the removal was weighed (the weighing waited for the cloud): the
          // later edit stays.
          const auto& stored = records.front().updatedAt;
          const auto& weighed = changes[i].weighedStamp;
          if (changes[i].weighed && stored && (!weighed || *stored > *weighed)) {
            log.debug("Kept task {}, saved after its removal was weighed", Platform::priv(task.id));
            continue;
          }
          context.remove(records.front());
        }
        outcome.removed.push_back(task.id);
        continue;
      }
      if (records.empty()) {
        if (staleAgainstCache[i]) {
          log.debug("Ignored stale Firestore task {}", Platform::priv(task.id));
          continue;
        }
        // Deleted here since the copy was edited, in a purge that landed while the copy was weighed
        // (after a pull read the store): the purge marked it before the store let the task go, so
        // this turn sees the mark, and nothing brings the task back.
        if (db->editMarks().deletedSince("task", task.id, task.updatedAt)) {
          log.debug("Dropped the cloud's copy of task {}, deleted here meanwhile", Platform::priv(task.id));
          continue;
        }
        log.debug("Inserted new task {}", Platform::priv(task.id));
        auto record = SDTaskDo::initFromTaskDo(task);
        context.insert(record);
        outcome.written.push_back(task);
        continue;
      }
      auto& record = records.front();
      const TaskDo stored = record.toTaskDo();
      if (task.isOlderVersion(stored) || staleAgainstCache[i]) {
        log.debug("Ignored stale Firestore task {}", Platform::priv(task.id));
        continue;
      }
      TaskDo local = task;
      local.userID.clear();
      if (local == stored) continue;
      log.debug("Modified task {}", Platform::priv(task.id));
      auto before = record.persistentValues();
      record.update(task);
      record.hadChanges = false;
      context.change(record, std::move(before));
      outcome.written.push_back(task);
    }
    context.save();
    return outcome;
  });
  const Outcome outcome = co_await std::move(applying);
  if (outcome.written.empty() && outcome.removed.empty()) co_return;
  Platform::Shared allTasks{SharedKeys::allTasks};
  allTasks.withLock([&outcome](Platform::IdentifiedArray<TaskDo>& tasks) {
    for (const auto& task : outcome.written) tasks.upsert(task);
    for (const auto& id : outcome.removed) tasks.remove(id);
  });
}

void TaskDatabase::sortTasksByIndex(std::vector<TaskDo>& tasks) {
  // Every full read is sorted, and tasks are large: the order is found on (index, position) pairs,
  // which keeps tasks of equal index in their order as a stable sort does, and each task moves once,
  // in place: a second list of 50,000 tasks made the start's peak 34 MB higher.
  if (std::ranges::is_sorted(tasks, {}, &TaskDo::index)) return;
  std::vector<std::pair<std::int64_t, std::size_t>> keyed;
  keyed.reserve(tasks.size());
  for (std::size_t i = 0; i < tasks.size(); ++i) keyed.emplace_back(tasks[i].index, i);
  std::ranges::sort(keyed);
  std::vector<std::size_t> order;
  order.reserve(keyed.size());
  for (const auto& [index, position] : keyed) order.push_back(position);
  Platform::moveIntoOrder(tasks, std::move(order));
}

}  // namespace Vorna
