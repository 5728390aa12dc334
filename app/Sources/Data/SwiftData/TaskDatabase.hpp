#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/SwiftData/RemoteTaskChange.hpp"
#include "app/Sources/Data/SwiftData/TaskChange.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Log/LoggerFwd.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

// How publishing a saved task treats its cloud copy.
// A task's stored record as one turn of the store read it (TaskDatabaseServices.hpp).
struct StoredTaskRead;

enum class PublishUpload {
  // Upload only when the cloud already holds a copy of the task (the usual save).
  whenCloudHoldsTask,
  // Upload the saved copy without looking the cloud copy up first (completing and moving, whose
  // change must reach the other devices with the stamp the store keeps).
  always,
};

// The task store: the one way tasks are read from the local store and changed. It keeps no state;
// every operation resolves its services (store actor, data manager, cloud clients, tracker) through
// their dependency keys when it runs, and hops to the store actor for each store access. Several
// operations may run at once; saves settle races by `updatedAt`.
//
// Operations that run as one named undo step of the main window: addTaskUndoable ("Add Task"),
// deleteTask ("Delete Task"), deleteTasks ("Delete Tasks"), setCompletion ("Complete Task") and
// moveTaskUndoable ("Move Tasks"). Failures are thrown to the caller unchanged except where an
// operation says it absorbs them (it then logs them at error level).
class TaskDatabase {
 public:
  const Platform::Logger logger{"TaskDatabase"};

  // --- reading ---------------------------------------------------------------------------------
  // The stored task with the id, or nothing.
  [[nodiscard]] Platform::Async<std::optional<ZelCore::TaskDo>> fetchTask(std::string id) const;
  // Every stored task by ascending index (stable; the first of equal ids stays). A failed read is
  // logged and gives an empty collection. Does not write "allTasks".
  [[nodiscard]] Platform::Async<Platform::IdentifiedArray<ZelCore::TaskDo>> fetchAllTasks() const;
  // The same, but a failed read throws: for callers that must not take a failure for an empty
  // store (the sync engine's loads and the upload of the local workspace).
  [[nodiscard]] Platform::Async<Platform::IdentifiedArray<ZelCore::TaskDo>> readAllTasks() const;
  // One list (the tasks whose sectionID is `listID`) in display order: newest completion first for
  // "completed", newest deletion first for "deleted" (also asked for as "recentlyDeleted"), by
  // index otherwise; equal dates by index.
  [[nodiscard]] Platform::Async<std::vector<ZelCore::TaskDo>> fetchTasksInSection(std::string listID) const;
  // The completed and deleted tasks that came from the project, by index; a failed read gives none.
  [[nodiscard]] Platform::Async<Platform::IdentifiedArray<ZelCore::TaskDo>> fetchTasksMatching(
      std::string projectID) const;
  // The timed tasks of the day, earliest start first; a failed read gives none.
  [[nodiscard]] Platform::Async<Platform::IdentifiedArray<ZelCore::TaskDo>> fetchTasksForDay(
      Platform::Date day) const;

  // --- adding ----------------------------------------------------------------------------------
  // `task` none: the store builds an empty task in the list (sectionID, else projectID) after its
  // last task. An id already stored is saved again instead.
  [[nodiscard]] Platform::Async<void> addTaskUndoable(std::string id, std::optional<ZelCore::TaskDo> task,
                                                      std::string projectID,
                                                      std::optional<std::string> sectionID,
                                                      bool select) const;
  [[nodiscard]] Platform::Async<void> addTask(std::string id, std::optional<ZelCore::TaskDo> task,
                                              std::string projectID, std::optional<std::string> sectionID,
                                              bool select) const;
  [[nodiscard]] Platform::Async<void> insertNewTask(std::string id, std::optional<ZelCore::TaskDo> task,
                                                    std::string projectID,
                                                    std::optional<std::string> sectionID,
                                                    bool select) const;

  // --- saving ----------------------------------------------------------------------------------
  // Saves a changed task stamped with `moment` as its updatedAt, unless the stored or in-memory
  // copy is newer (then it is dropped quietly). The stored record is marked changed (hadChanges)
  // until the cloud took a copy with its stamp.
  [[nodiscard]] Platform::Async<void> updateTask(ZelCore::TaskDo task, Platform::Date moment) const;
  // Changes the fields `change` names on the stored task, stamps it with the later of `moment`
  // (the time of the action that asked) and the stored stamp plus 1 ms, writes it, then publishes
  // it as updateTask does. A field last changed by a later action is left alone. The written task,
  // or nothing when no task has the id (TaskManager+Modify.cpp).
  [[nodiscard]] Platform::Async<std::optional<ZelCore::TaskDo>> modifyTask(std::string id, TaskChange change,
                                                                            Platform::Date moment) const;

  // --- deleting --------------------------------------------------------------------------------
  [[nodiscard]] Platform::Async<void> deleteTask(std::string id) const;
  [[nodiscard]] Platform::Async<void> softDeleteTask(std::string id) const;
  [[nodiscard]] Platform::Async<void> deleteTasks(std::vector<std::string> ids) const;
  [[nodiscard]] Platform::Async<void> softDeleteTaskInBatch(std::vector<std::string> ids) const;
  // For good: attachment objects, stored record, "allTasks" element, cloud document.
  [[nodiscard]] Platform::Async<void> deleteTaskAttachments(std::string id) const;
  // For good, but only a task that holds nothing at all (TaskListRules::isBlank).
  [[nodiscard]] Platform::Async<void> permanentlyDeleteTask(std::string id) const;
  // The local wipe: every stored task (saved at once) and "allTasks".
  [[nodiscard]] Platform::Async<void> deleteAllTasks() const;

  // --- completing and moving -------------------------------------------------------------------
  [[nodiscard]] Platform::Async<void> setCompletion(std::string id) const;
  [[nodiscard]] Platform::Async<void> completeTaskBody(std::string id) const;
  // Takes a completed task back to where it stood, as one undo step "Complete Task": only the
  // un-completing half of setCompletion, so a task no longer filed in "completed" (taken back
  // already, or deleted) is left as it is.
  [[nodiscard]] Platform::Async<void> reopenTask(std::string id) const;
  [[nodiscard]] Platform::Async<void> reopenTaskBody(std::string id) const;
  [[nodiscard]] Platform::Async<void> moveTask(std::string id, std::string targetID) const;
  [[nodiscard]] Platform::Async<void> moveTaskUndoable(std::vector<std::string> ids, std::string targetID) const;

  // --- order -----------------------------------------------------------------------------------
  // Renumbers one list 0, 1024, 2048, … in its present order, saving only the tasks that change.
  [[nodiscard]] Platform::Async<void> reorderTasks(std::string listID) const;
  // Renumbers every list whose closest neighbours are at most `threshold` apart; logs failures.
  [[nodiscard]] Platform::Async<void> renormalizeTaskIndexes(std::int64_t threshold) const;
  // Latest completion first; no completion date counts as the distant past.
  static bool isCompletedLater(const ZelCore::TaskDo& a, const ZelCore::TaskDo& b);
  // Latest deletion first; no deletion date counts as the distant past.
  static bool isDeletedLater(const ZelCore::TaskDo& a, const ZelCore::TaskDo& b);
  // Earlier start first; no start date counts as `now`, which the caller reads once per sort so
  // the order stays consistent.
  static bool isStartingEarlier(const ZelCore::TaskDo& a, const ZelCore::TaskDo& b, Platform::Date now);

  // --- sync and maintenance --------------------------------------------------------------------
  // The task-graph integrity and repair pass (last step of the sync engine's data checks).
  [[nodiscard]] Platform::Async<void> verifyTaskGraph() const;
  // Uploads every stored task, one after the other.
  [[nodiscard]] Platform::Async<void> syncLocalChanges() const;
  // Creates the due occurrences of every repeating task; logs failures.
  [[nodiscard]] Platform::Async<void> generateRepeatingTasks() const;
  // Takes a deleted tag out of every task that carries it.
  [[nodiscard]] Platform::Async<void> updateTasksForTag(std::string tagID) const;

  // --- freshness, reminders, publishing, remote changes (TaskManager+Freshness.cpp) -------------
  [[nodiscard]] Platform::Async<bool> isIncomingTaskFresh(ZelCore::TaskDo task) const;
  bool isFreshAgainstCache(const ZelCore::TaskDo& task) const;
  // Restamps the user's `edit` just after a stored or "allTasks" copy stamped later than `now`.
  void stampAfterCopiesAhead(ZelCore::TaskDo& edit, const ZelCore::TaskDo* stored, Platform::Date now) const;
  [[nodiscard]] Platform::Async<void> rescheduleTaskReminders(ZelCore::TaskDo task) const;
  void scheduleTaskReminder(const ZelCore::TaskDo& task, Platform::Date date) const;
  [[nodiscard]] Platform::Async<void> publishTaskUpdate(
      ZelCore::TaskDo task, PublishUpload upload = PublishUpload::whenCloudHoldsTask) const;
  [[nodiscard]] Platform::Async<void> applyRemoteTask(ZelCore::TaskDo task) const;
  // A whole batch of cloud changes in one turn of the store and one publication of "allTasks":
  // each applied task by applyRemoteTask's rule (dropped when older than the stored or the shared
  // copy, else inserted or written), each removal outright. Throws the store's error; nothing of
  // the batch is published then.
  [[nodiscard]] Platform::Async<void> applyRemoteTasks(std::vector<RemoteTaskChange> changes) const;
  static void sortTasksByIndex(std::vector<ZelCore::TaskDo>& tasks);

  // --- repeating tasks (TaskManager+BackgroundAndRecurring.cpp) ---------------------------------
  // `knownTasks` is read and extended in place; the caller awaits the call at once.
  [[nodiscard]] Platform::Async<void> addDueOccurrences(ZelCore::TaskDo task, Platform::Calendar calendar,
                                                        std::vector<ZelCore::TaskDo>& knownTasks) const;
  static std::optional<Platform::Date> moveDateToDay(const ZelCore::TaskDo& task,
                                                     const Platform::Calendar& calendar, Platform::Date day);
  [[nodiscard]] Platform::Async<void> recordLastRepeatDate(ZelCore::TaskDo task, Platform::Date day) const;
  [[nodiscard]] Platform::Async<void> saveRepeatSource(std::string taskID, Platform::Date day) const;

 private:
  // insertNewTask's steps for an id the store does not hold.
  [[nodiscard]] Platform::Async<void> insertUnstoredTask(std::string id, std::optional<ZelCore::TaskDo> task,
                                                         std::string projectID,
                                                         std::optional<std::string> sectionID, bool select) const;
  // What follows the insert of `task`: it joins "allTasks" (and is selected when `select`), is
  // uploaded, and the task widgets reload when it was built in the inbox.
  [[nodiscard]] Platform::Async<void> publishInsertedTask(ZelCore::TaskDo task, bool builtInInbox, bool select) const;
  // updateTask's steps; returns the stamped copy when it was written and published, nothing when a
  // freshness test dropped it.
  [[nodiscard]] Platform::Async<std::optional<ZelCore::TaskDo>> saveTask(ZelCore::TaskDo task,
                                                                         Platform::Date moment,
                                                                         PublishUpload upload) const;
  // As saveTask, for a task read from the store in an earlier turn: the write's turn takes that
  // record instead of reading it again while the store has written no task since the read.
  [[nodiscard]] Platform::Async<std::optional<ZelCore::TaskDo>> saveTask(ZelCore::TaskDo task, Platform::Date moment,
                                                                         PublishUpload upload,
                                                                         std::shared_ptr<const StoredTaskRead> read) const;
  // The integrity pass's repair of a task whose project or section this computer lacks: written
  // and published here only, with the stored stamp and changed mark (TaskManager+Operations.cpp).
  [[nodiscard]] Platform::Async<void> refileHere(ZelCore::TaskDo task) const;
  // A task of "completed" back in its remembered place, the user's count and streak moved back.
  [[nodiscard]] Platform::Async<ZelCore::TaskDo> restoredFromCompleted(ZelCore::TaskDo task) const;
  // One task of a soft delete: a task already in "deleted" goes for good, any other moves there;
  // either way it is no longer selected. False when no task has the id.
  [[nodiscard]] Platform::Async<bool> softDeleteOne(std::string id) const;
};

}  // namespace Vorna
