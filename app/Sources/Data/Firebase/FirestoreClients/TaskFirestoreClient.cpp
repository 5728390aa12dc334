#include "app/Sources/Data/Firebase/FirestoreClients/TaskFirestoreClient.hpp"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/CloudDeletions.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/CloudDocuments.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreError.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreHelper.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/OversizedRecordReport.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/SerialChangeQueue.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TaskDocument.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/SwiftDataKey.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "platform/Cloud/Database.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

using ZelCore::TaskDo;

constexpr const char* tasksCollection = "tasks";
// How long a queued upload is followed to its acknowledgement to clear the task's changed mark.
constexpr auto sentMarkWait = std::chrono::minutes(10);

std::shared_ptr<const FirebaseAuthClient> taskAuthClient() { return Platform::Dependency<FirebaseAuthClientKey>{}(); }

// A task stays marked changed here from its upload until the cloud shows a copy as new or newer
// (the sign-out counts what is still marked); the freshness rule alone decides what is applied.
RecordEditMarks& taskMarks() { return Platform::Dependency<SwiftDataKey>{}()->editMarks(); }
constexpr const char* taskMark = "task";

// Whether the task was deleted here after the cloud's copy was last edited (a copy without a stamp
// is the oldest); a copy edited after the deletion ends the deletion's mark.
bool deletedAfter(const TaskDo& copy) {
  const auto at = taskMarks().deletion(taskMark, copy.id);
  if (!at) return false;
  if (!copy.updatedAt || *copy.updatedAt <= *at) return true;
  taskMarks().forgetDeletion(taskMark, copy.id);
  return false;
}

// What a read of the user's task documents found: the tasks that read and opened, every id the
// server (or this device's queue) holds, and the ids the server once held and no longer does.
struct TaskPull {
  std::vector<TaskDo> tasks;
  std::set<std::string> present;
  std::set<std::string> vanished;
  std::string userID;
};

class LiveTaskClient final : public TaskFirestoreClient {
 public:
  Platform::Async<void> uploadTask(TaskDo task) const override {
    const auto store = Platform::Dependency<SwiftDataKey>{}();
    const auto marked = task.updatedAt.value_or(Platform::Dependency<Platform::DateKey>{}()());
    // A save of a task purged meanwhile is no edit: it marks nothing and forgets no deletion.
    auto marking = store->unlessDeletedHere<SDTaskDo>(taskMark, task.id, [store, id = task.id, marked] {
      return markEdited(store, id, marked);
    });
    if (!co_await std::move(marking)) co_return;
    if (!FirestoreHelper::isCloudSyncEnabled()) co_return;
    auto asking = taskAuthClient()->currentUserID();
    const auto userID = co_await std::move(asking);
    if (!userID) co_return;
    auto loading = taskAuthClient()->recoveryCode();
    const auto code = co_await std::move(loading);
    if (!code) throw FirestoreError(FirestoreError::Code::noRecoveryCode);
    const auto database = CloudDocuments::database();
    auto sent = std::move(task);
    for (;;) {
      auto copy = sent;
      copy.encryptFields(*code);
      copy.userID = *userID;
      // Queued in the store's turn that finds the task still there: a purge that landed during
      // the waits above leaves nothing to put the task back in the cloud.
      auto writing = store->unlessDeletedHere<SDTaskDo>(
          taskMark, copy.id, [database, path = Platform::Cloud::DocPath(tasksCollection, copy.id),
                              fields = TaskDocument::encode(copy)] { return database->set(path, fields); });
      if (!co_await std::move(writing)) co_return;
      // Saves run side by side, so a later save's upload can reach the queue before this one and
      // the cloud would end with this older copy. The store holds the last saved state: while it
      // differs from the copy just queued, it follows that copy.
      auto reading = store->fetchTask(sent.id);
      auto stored = co_await std::move(reading);
      if (!stored || sameTask(*stored, sent)) break;
      sent = std::move(*stored);
    }
    Platform::spawn(markSentOnceTaken(database, store, std::move(sent.id), sent.updatedAt,
                                      std::max(marked, sent.updatedAt.value_or(marked))),
                    Platform::TaskPriority::background);
  }

  Platform::Async<std::optional<TaskDo>> fetchTask(std::string id) const override {
    if (!FirestoreHelper::isCloudSyncEnabled()) co_return std::nullopt;
    auto asking = taskAuthClient()->currentUserID();
    const auto userID = co_await std::move(asking);
    if (!userID) co_return std::nullopt;
    const auto database = CloudDocuments::database();
    auto reading = database->get(CloudDocuments::ownedRecord(tasksCollection, *userID, id));
    const auto snapshot = co_await std::move(reading);
    std::optional<TaskDo> found;
    for (const auto& document : snapshot.documents) {
      auto task = TaskDocument::decode(document.fields);
      if (task.id != document.path.id) {
        logMismatch(document.path.id);
        continue;
      }
      found = std::move(task);
      break;
    }
    if (!found) co_return std::nullopt;
    auto loading = taskAuthClient()->recoveryCode();
    const auto code = co_await std::move(loading);
    if (!code) throw FirestoreError(FirestoreError::Code::noRecoveryCode);
    if (found->isEncrypted) found->decryptFields(*code);
    co_return found;
  }

  Platform::Async<bool> holdsTask(std::string id) const override {
    if (!FirestoreHelper::isCloudSyncEnabled()) co_return false;
    auto asking = taskAuthClient()->currentUserID();
    const auto userID = co_await std::move(asking);
    if (!userID) co_return false;
    const auto database = CloudDocuments::database();
    auto reading = database->get(CloudDocuments::ownedRecord(tasksCollection, *userID, id), Platform::Cloud::Source::cache);
    co_return !(co_await std::move(reading)).documents.empty();
  }

  Platform::Async<void> uploadIndex(std::string id, std::int64_t index) const override {
    return CloudDocuments::setIndexWhereHeld(tasksCollection, std::move(id), index);
  }

  Platform::Async<void> deleteTask(std::string id) const override {
    return deleteTaskAt(std::move(id), Platform::Dependency<Platform::DateKey>{}()());
  }

  // The deletion made at `at`: remembered here (unsent until the cloud took it), and there as a
  // deletion document queued before the task's own document goes, so that a computer whose copy the
  // cloud no longer holds hears when it was deleted.
  static Platform::Async<void> deleteTaskAt(std::string id, Platform::Date at) {
    // Deleted here: a pull deletes an older cloud copy instead of bringing it back.
    // Stamped after the copy this computer held, which a computer whose clock runs ahead may have
    // stamped later than this clock reads: the deletion is the later change and must win over it.
    const Platform::Date stamped = taskMarks().deleted(taskMark, id, at);
    if (!FirestoreHelper::isCloudSyncEnabled()) co_return;
    auto asking = taskAuthClient()->currentUserID();
    const auto userID = co_await std::move(asking);
    if (!userID) co_return;
    try {
      auto deleting = CloudDeletions::deleteRecord(*userID, tasksCollection, taskMark, id, stamped);
      co_await std::move(deleting);
      taskMarks().deletionTaken(taskMark, id);
    } catch (const std::exception& error) {
      Platform::Logger{"TaskFirestoreClient"}.error("Failed to delete Firestore task {}: {}", Platform::priv(id),
                                                    Platform::priv(std::string(error.what())));
    }
  }

  Platform::Async<std::vector<TaskDo>> fetchTasks() const override {
    auto pulling = pull(Platform::Cloud::Source::server);
    auto result = co_await std::move(pulling);
    co_return std::move(result.tasks);
  }

  Platform::Async<void> syncTasks() const override {
    if (!FirestoreHelper::isCloudSyncEnabled()) co_return;
    logger_.info("Task Firestore sync started");
    auto pulling = pull(Platform::Cloud::Source::server);
    auto cloud = co_await std::move(pulling);
    const auto store = Platform::Dependency<DataManagerKey>{}().taskDB;
    const auto db = Platform::Dependency<SwiftDataKey>{}();
    // Not while an import is under way: what it wrote may yet roll back, and sent now it would
    // come back with the next pull.
    auto reading = db->readForPull([store] { return store->fetchAllTasks(); });
    const auto local = co_await std::move(reading);
    std::vector<TaskDo> unknownToCloud;
    std::vector<TaskDo> shownBack;  // the cloud's copies of marked tasks, no older than those stored
    std::map<std::string, const TaskDo*, std::less<>> cloudCopies;
    for (const auto& task : cloud.tasks) cloudCopies.emplace(task.id, &task);
    // The deletions of the tasks here the cloud lacks, and of those alone.
    std::vector<std::string> missing;
    for (const auto& task : local) {
      if (!cloud.present.contains(task.id)) missing.push_back(task.id);
    }
    std::map<std::string, Platform::Date> deletions;
    if (!missing.empty()) {
      auto asked = CloudDeletions::ofRecords(cloud.userID, taskMark, std::move(missing));
      deletions = co_await std::move(asked);
    }
    for (const auto& task : local) {
      if (cloud.present.contains(task.id)) {
        // Changed here since the cloud's copy was written (while sync was off, or while the
        // session was ended): the freshness rule keeps it here, so it is sent as well.
        const auto copy = cloudCopies.find(task.id);
        if (copy == cloudCopies.end()) continue;
        taskMarks().keepsOver(taskMark, task.id, copy->second->updatedAt);
        if (copy->second->isOlderVersion(task)) unknownToCloud.push_back(task);
        else if (taskMarks().stamp(taskMark, task.id)) shownBack.push_back(*copy->second);
        continue;
      }
      const auto deletion = deletions.find(task.id);
      // Deleted elsewhere: it goes here too, unless edited here after the deletion (its stamp is
      // the edit's), when the edit brings it back.
      const bool goes = deletion != deletions.end() ? CloudDeletions::copyGoes(task.updatedAt, deletion->second)
                                                      : cloud.vanished.contains(task.id);
      if (goes) {
        // The server held it and no longer does: deleted on another device.
        auto deleting = db->deleteTask(task.id);
        co_await std::move(deleting);
        Platform::Shared{SharedKeys::allTasks}.remove(task.id);
        taskMarks().forget(taskMark, task.id);
      } else {
        unknownToCloud.push_back(task);
      }
    }
    // Nothing of these is unsent: a mark that outlived its edit's copy in the cloud (a new task's
    // copy carries no stamp to pass the mark, and a restart loses the wait for its upload's answer)
    // goes. Weighed in one turn of the store against what it holds then: a save meanwhile is newer
    // than the cloud's copy, and one after the turn sets its mark after it.
    if (!shownBack.empty()) {
      auto weighing = db->run([copies = std::move(shownBack), db](Platform::ModelContext& context) {
        for (const auto& copy : copies) {
          auto records = context.fetch(Platform::FetchDescriptor<SDTaskDo>(Platform::Property("id") == copy.id));
          if (records.empty() || !copy.isOlderVersion(records.front().toTaskDo())) db->editMarks().taken(taskMark, copy.id);
        }
      });
      co_await std::move(weighing);
    }
    // Deletions made here that the cloud never took (sync off, the session ended), or whose record
    // an older copy brought back (an edit held back elsewhere that landed after the deletion): the
    // cloud's copy goes unless it was edited after the deletion.
    std::set<std::string> localIDs;
    for (const auto& task : local) localIDs.insert(task.id);
    for (const auto& id : taskMarks().deletions(taskMark)) {
      if (!cloud.present.contains(id)) taskMarks().deletionTaken(taskMark, id);
    }
    // Copies of tasks neither held nor deleted here that may be older than a deletion let go here
    // (an edit held back elsewhere that landed late): weighed against the cloud's deletion
    // documents; the older go from the cloud again at the deletion's time, and a read that fails
    // applies none of them, which the next pull weighs again.
    std::map<std::string, std::optional<Platform::Date>> unsure;
    for (const auto& task : cloud.tasks) {
      if (!localIDs.contains(task.id) &&
          CloudDeletions::mayBeOlderThanAPrunedDeletion(taskMarks(), taskMark, task.id, task.updatedAt)) {
        unsure.emplace(task.id, task.updatedAt);
      }
    }
    std::optional<std::map<std::string, Platform::Date>> older;
    if (!unsure.empty()) {
      auto weighing = CloudDeletions::olderThanKept(cloud.userID, taskMark, unsure);
      older = co_await std::move(weighing);
    }
    std::vector<std::pair<std::string, Platform::Date>> deletedHere;
    std::vector<RemoteTaskChange> changes;
    changes.reserve(cloud.tasks.size());
    for (auto& task : cloud.tasks) {
      if (!localIDs.contains(task.id) && deletedAfter(task)) {
        deletedHere.emplace_back(task.id, *taskMarks().deletion(taskMark, task.id));
        continue;
      }
      if (unsure.contains(task.id)) {
        if (!older) continue;
        if (const auto found = older->find(task.id); found != older->end()) {
          deletedHere.emplace_back(task.id, found->second);
          continue;
        }
      }
      changes.push_back({RemoteTaskChange::Kind::apply, std::move(task)});
    }
    auto applying = store->applyRemoteTasks(std::move(changes));
    co_await std::move(applying);
    // At the time the user deleted them, which an edit made elsewhere meanwhile is weighed against.
    for (auto& [id, at] : deletedHere) {
      auto deleting = deleteTaskAt(std::move(id), at);
      co_await std::move(deleting);
    }
    // The deletions the cloud took whose documents it keeps leave no mark here.
    auto pruning = CloudDeletions::pruneTaken(cloud.userID, taskMark, db, cloud.present);
    co_await std::move(pruning);
    for (auto& task : unknownToCloud) {
      std::string id = task.id;
      auto uploading = oversized_->upload(uploadTask(std::move(task)), logger_, "task", std::move(id));
      co_await std::move(uploading);
    }
    logger_.info("Task Firestore sync finished");
  }

  Platform::Async<std::optional<Platform::Cloud::Registration>> startListening() const override {
    if (!FirestoreHelper::isCloudSyncEnabled()) co_return std::nullopt;
    auto asking = taskAuthClient()->currentUserID();
    const auto userID = co_await std::move(asking);
    if (!userID) co_return std::nullopt;
    const auto database = CloudDocuments::database();
    auto queue = std::make_shared<SerialChangeQueue>();
    const Platform::Logger logger = logger_;
    co_return database->listen(
        CloudDocuments::ownedBy(tasksCollection, *userID),
        [queue, logger](const Platform::Cloud::QuerySnapshot* snapshot, const Platform::Cloud::CloudError* error) {
          if (CloudDocuments::listenerClosedHere(error, tasksCollection)) return;
          if (!snapshot) {
            logger.error("Task snapshot listener failed to load the query document: {}",
                         Platform::priv(std::string(error ? error->what() : "no snapshot")));
            return;
          }
          if (error) {
            logger.error("Task snapshot listener failed: {}", Platform::priv(std::string(error->what())));
            return;
          }
          auto batch = decodeChanges(*snapshot, logger);
          if (batch.empty()) return;
          queue->push([batch = std::move(batch), logger]() mutable {
            return processListenerChanges(std::move(batch), logger);
          });
        });
  }

 private:
  struct ListenerChange {
    Platform::Cloud::DocumentChange::Type kind;
    TaskDo task;
  };

  static Platform::Async<void> markEdited(std::shared_ptr<ModelActorDatabase> store, std::string id, Platform::Date stamp) {
    store->editMarks().editedAt(taskMark, id, stamp);
    co_return;
  }

  // The same task but for what the store does not keep (the owner's id) and the changed mark.
  static bool sameTask(TaskDo stored, TaskDo sent) {
    stored.userID.clear();
    sent.userID.clear();
    stored.hadChanges = sent.hadChanges;
    return stored == sent;
  }

  // The task stays marked as changed here until the cloud took a copy with the stamp the stored
  // one still has: not when the copy was queued, and never by a copy a later save replaced.
  // `marked`: the latest unsent mark this upload answers for (a copy without a stamp was marked
  // with the time of its upload).
  static Platform::Async<void> markSentOnceTaken(std::shared_ptr<Platform::Cloud::Database> database,
                                                 std::shared_ptr<ModelActorDatabase> store, std::string id,
                                                 std::optional<Platform::Date> stamp, Platform::Date marked) {
    try {
      auto waiting = database->waitForPendingWrites(sentMarkWait);
      const auto outcome = co_await std::move(waiting);
      if (!outcome) co_return;
      for (const auto& refused : outcome.refused) {
        if (refused.path.collection == tasksCollection && refused.path.id == id) co_return;
      }
      // The cloud holds this copy now; its own echo brings no change for the listener to clear the
      // unsent mark with, so the mark of this edit (not one of a later edit) goes here.
      store->editMarks().keepsOver(taskMark, id, marked);
      auto marking = store->markTaskSent(std::move(id), stamp);
      co_await std::move(marking);
    } catch (const std::exception& error) {
      // The mark stays: the next pull sends the task again if the cloud's copy is older.
      Platform::Logger{"TaskFirestoreClient"}.debug("Could not clear a task's changed mark: {}",
                                                    Platform::priv(std::string(error.what())));
    }
  }

  void logMismatch(const std::string& documentID) const {
    logger_.error("Skipped the Firestore task {} whose id field differs", Platform::priv(documentID));
  }

  Platform::Async<TaskPull> pull(Platform::Cloud::Source source) const {
    if (!FirestoreHelper::isCloudSyncEnabled()) throw FirestoreError(FirestoreError::Code::cloudSyncDisabled);
    auto asking = taskAuthClient()->currentUserID();
    const auto userID = co_await std::move(asking);
    if (!userID) throw FirestoreError(FirestoreError::Code::userIDNotFound);
    const auto database = CloudDocuments::database();
    auto reading = database->get(CloudDocuments::ownedBy(tasksCollection, *userID), source);
    const auto snapshot = co_await std::move(reading);
    TaskPull result;
    result.userID = *userID;
    std::vector<TaskDo> read;
    read.reserve(snapshot.documents.size());
    for (const auto& document : snapshot.documents) {
      std::optional<TaskDo> decoded;
      try {
        decoded = TaskDocument::decode(document.fields);
      } catch (const std::exception& error) {
        // Another client's or an older format's document: left alone, and present all the same,
        // so its local copy is neither deleted nor uploaded over it.
        logger_.error("Skipped the unreadable Firestore task {}: {}", Platform::pub(document.path.id),
                      Platform::priv(std::string(error.what())));
        result.present.insert(document.path.id);
        continue;
      }
      auto task = std::move(*decoded);
      if (task.id != document.path.id) {
        logMismatch(document.path.id);
        continue;
      }
      result.present.insert(task.id);
      read.push_back(std::move(task));
    }
    for (const auto& gone : snapshot.vanished) result.vanished.insert(gone.path.id);
    auto loading = taskAuthClient()->recoveryCode();
    const auto code = co_await std::move(loading);
    if (!code) {
      logger_.error("No recovery code found for user {}", Platform::privHash(*userID));
      throw FirestoreError(FirestoreError::Code::noRecoveryCode);
    }
    for (auto& task : read) {
      if (task.isEncrypted) {
        try {
          task.decryptFields(*code);
        } catch (const std::exception& error) {
          // Still present: a task this device cannot open is never deleted on its account.
          logger_.error("Failed to decrypt fetched task {}: {}", Platform::priv(task.id),
                        Platform::priv(std::string(error.what())));
          continue;
        }
      }
      result.tasks.push_back(std::move(task));
    }
    co_return result;
  }

  static std::vector<ListenerChange> decodeChanges(const Platform::Cloud::QuerySnapshot& snapshot,
                                                   const Platform::Logger& logger) {
    std::vector<ListenerChange> batch;
    batch.reserve(snapshot.changes.size());
    for (const auto& change : snapshot.changes) {
      // Only this device's own unconfirmed write is skipped: another device's change that came in
      // the same snapshot is applied.
      if (change.document.hasPendingWrites) continue;
      try {
        auto task = TaskDocument::decode(change.document.fields);
        if (task.id != change.document.path.id) {
          logger.error("Skipped the Firestore task {} whose id field differs", Platform::priv(change.document.path.id));
          continue;
        }
        batch.push_back({change.type, std::move(task)});
      } catch (const std::exception& error) {
        logger.error("Failed to decode Firestore task listener change: {}", Platform::priv(std::string(error.what())));
      }
    }
    return batch;
  }

  // A deletion queued elsewhere while offline can reach the cloud after a later edit and remove
  // that edit's document: a copy here stamped after the deletion stays, and the next pull sends
  // it again. Without a deletion the cloud keeps, the removal goes; when the deletion cannot be
  // read, the copy stays and the next pull weighs it against the deletion (a removal taken on a
  // guess lost the later edit everywhere).
  // `stays`: the copy here stays; otherwise the removal goes unless a save after `stamp`, the
  // stamp of the copy weighed, comes before it (the weighing waits for the cloud).
  struct Weighed {
    bool stays = false;
    std::optional<Platform::Date> stamp;
  };
  static Platform::Async<Weighed> editedHereAfterItsDeletion(std::string id) {
    auto reading = Platform::Dependency<SwiftDataKey>{}()->fetchTask(id);
    const auto here = co_await std::move(reading);
    if (!here || !here->updatedAt) co_return Weighed{};
    const Weighed goes{false, here->updatedAt};
    try {
      auto asking = taskAuthClient()->currentUserID();
      const auto userID = co_await std::move(asking);
      if (!userID) co_return goes;
      auto asked = CloudDeletions::ofRecord(*userID, taskMark, std::move(id));
      const auto deletion = co_await std::move(asked);
      if (deletion && !CloudDeletions::copyGoes(here->updatedAt, *deletion)) co_return Weighed{true, here->updatedAt};
      co_return goes;
    } catch (const Platform::CancellationError&) {
      throw;
    } catch (const std::exception&) {
      co_return Weighed{true, here->updatedAt};
    }
  }

  static Platform::Async<void> processListenerChanges(std::vector<ListenerChange> batch, Platform::Logger logger) {
    auto interval = Platform::Logger{"BackgroundWorkPerf"}.beginInterval("firestore.listener.taskChanges");
    auto loading = taskAuthClient()->recoveryCode();
    const auto code = co_await std::move(loading);
    if (!code) {
      logger.error("No recovery code found while processing task listener changes");
      co_return;
    }
    std::vector<RemoteTaskChange> changes;
    changes.reserve(batch.size());
    std::vector<std::pair<std::string, Platform::Date>> deletedHere;
    for (auto& change : batch) {
      if (!change.task.isEncrypted) continue;
      try {
        change.task.decryptFields(*code);
      } catch (const std::exception& error) {
        logger.error("Failed to process Firestore task listener change {}: {}", Platform::priv(change.task.id),
                     Platform::priv(std::string(error.what())));
        continue;
      }
      const auto kind = change.kind == Platform::Cloud::DocumentChange::Type::removed ? RemoteTaskChange::Kind::remove
                                                                                      : RemoteTaskChange::Kind::apply;
      std::optional<Weighed> weighed;
      if (kind == RemoteTaskChange::Kind::remove) {
        auto weighing = editedHereAfterItsDeletion(change.task.id);
        weighed = co_await std::move(weighing);
        if (weighed->stays) continue;
        taskMarks().forget(taskMark, change.task.id);
        taskMarks().deletionTaken(taskMark, change.task.id);
      } else {
        taskMarks().keepsOver(taskMark, change.task.id, change.task.updatedAt);
        if (deletedAfter(change.task)) {
          // An older copy than the deletion made here (an upload that was on its way): out of the
          // cloud again at once, before another computer takes it for good.
          deletedHere.emplace_back(change.task.id, *taskMarks().deletion(taskMark, change.task.id));
          continue;
        }
        // Of a task not held here, it may be older than a deletion let go here: weighed against the
        // cloud's document, and left to the next pull when that cannot be read.
        if (CloudDeletions::mayBeOlderThanAPrunedDeletion(taskMarks(), taskMark, change.task.id, change.task.updatedAt)) {
          auto looking = Platform::Dependency<SwiftDataKey>{}()->fetchTask(change.task.id);
          const bool held = (co_await std::move(looking)).has_value();
          if (!held) {
            auto asking = taskAuthClient()->currentUserID();
            const auto userID = co_await std::move(asking);
            if (!userID) continue;
            auto weighing = CloudDeletions::olderThanKept(*userID, taskMark, {{change.task.id, change.task.updatedAt}});
            const auto older = co_await std::move(weighing);
            if (!older) continue;
            if (const auto found = older->find(change.task.id); found != older->end()) {
              deletedHere.emplace_back(change.task.id, found->second);
              continue;
            }
          }
        }
      }
      changes.push_back({kind, std::move(change.task), weighed.has_value(),
                         weighed ? weighed->stamp : std::optional<Platform::Date>()});
    }
    const auto store = Platform::Dependency<DataManagerKey>{}().taskDB;
    try {
      auto applying = store->applyRemoteTasks(std::move(changes));
      co_await std::move(applying);
    } catch (const std::exception& error) {
      logger.error("Failed to process Firestore task listener change {}: {}", Platform::pub(std::string("batch")),
                   Platform::priv(std::string(error.what())));
    }
    for (auto& [id, at] : deletedHere) {
      auto deleting = deleteTaskAt(std::move(id), at);
      co_await std::move(deleting);
    }
  }

  Platform::Logger logger_{"TaskFirestoreClient"};
  std::shared_ptr<OversizedRecordReport> oversized_ = std::make_shared<OversizedRecordReport>();
};

}  // namespace

Platform::Async<std::vector<TaskDo>> TaskFirestoreClient::fetchTasks() const { co_return std::vector<TaskDo>{}; }

Platform::Async<bool> TaskFirestoreClient::holdsTask(std::string id) const {
  auto fetching = fetchTask(std::move(id));
  co_return (co_await std::move(fetching)).has_value();
}

std::shared_ptr<TaskFirestoreClient> TaskFirestoreClient::live() { return std::make_shared<LiveTaskClient>(); }

}  // namespace Vorna
