#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/Sources/Data/Models/DailyProgress.hpp"
#include "app/Sources/Data/Models/Streak.hpp"
#include "app/Sources/Data/Models/UserInfo.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/SwiftDataKey.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/UndoManagerBox.hpp"
#include "app/Sources/Data/SwiftData/RecordEditMarks.hpp"
#include "app/Sources/Data/SwiftData/WorkspaceLimitMemo.hpp"
#include "core/Sources/Models/Area.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "core/Sources/Models/UserTag.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Concurrency/Actor.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Log/LoggerFwd.hpp"
#include "platform/Persistence/ModelContext.hpp"

namespace Vorna {

// The one actor through which every read and write of the local store passes. It owns the store's
// single model context and runs all work on it one piece at a time on its strand; its operations
// take and return core values, and stored records never leave it. Reached through the dependency
// key `swiftData` (SwiftDataKey below).
//
// Each operation does its fetch, its writes and its save in one turn of the actor: nothing else
// runs on the store in between. Adds and updates save at once; deletions and the completion
// changes (completeTasks, setProjectCompletion) stay pending until the next save, normally the
// end of the undo group they run in. A fetch sees pending changes. Store errors
// (Platform::PersistenceError) reach the caller unchanged; a missing record is never an error.
//
// Undo groups (withUndoGroup): a user action's store change runs as one named step of the main
// window's undo menu.
//   co_await db->withUndoGroup("Add Task", [=] { return taskDB->insertNewTask(...); });
// - Only the changes made by the group's own operation are captured: the operation carries a
//   group token in its task context (spawned children and actor hops inherit it), and a write
//   belongs to the group whose token the writing task carries. Writes of other tasks meanwhile
//   (sync, remote changes) are neither captured nor rolled back.
// - Groups do not interleave: a group opened while another operation's group is open waits for it
//   to end; a group opened inside the operation that holds one joins it (its changes become part
//   of the enclosing step, and its failure is the enclosing operation's to handle).
// - Success: the context is saved and the step is registered. A failing save is logged, the
//   group's own changes are rolled back and the error reaches the caller.
// - Failure: the group's own changes are rolled back, other pending changes stay, the error goes on.
// - Undo and redo revert and reapply the step's changes on this actor and save them at once.
class ModelActorDatabase : public Platform::Actor, public std::enable_shared_from_this<ModelActorDatabase> {
 public:
  explicit ModelActorDatabase(Platform::ModelContainer container);
  ~ModelActorDatabase();
  ModelActorDatabase(const ModelActorDatabase&) = delete;
  ModelActorDatabase& operator=(const ModelActorDatabase&) = delete;

  // The key's three values: the store on disk ("default.store", with its recovery), and fresh
  // in-memory stores for previews and tests. The live one throws StoreUnavailableError for a store
  // that is left where it is (see ModelActorDatabaseContainer::openLiveContainer), and ends the
  // program, logged, when even the recovered store cannot be made.
  static std::shared_ptr<ModelActorDatabase> makeLiveContainer();
  static std::shared_ptr<ModelActorDatabase> makePreviewContainer();
  static std::shared_ptr<ModelActorDatabase> makeTestContainer();

  const Platform::ModelContainer& modelContainer() const { return container_; }

  // A shell command that opens the live store with the command-line SQLite client; the path is
  // single-quoted for the shell. "No SQLite database found." for a store in memory.
  std::string sqliteDebugCommand() const;

  // --- generic operations ------------------------------------------------------------------------
  // Runs `fn(context)` on the actor in one turn and gives its result. For the stores of other
  // subsystems that work on the context directly; fn must not keep the context or any record.
  //   auto count = co_await db->run([](Platform::ModelContext& c) { return c.fetchCount<SDTaskDo>(); });
  template <class Fn>
    requires std::invocable<Fn&, Platform::ModelContext&>
  [[nodiscard]] auto run(Fn fn) -> Platform::Async<std::invoke_result_t<Fn&, Platform::ModelContext&>>;

  // Insert (an id already stored: that record takes the values at the next save) and delete,
  // neither saves.
  template <Platform::PersistentModel T>
  [[nodiscard]] Platform::Async<void> insert(T record) {
    return run([record = std::move(record)](Platform::ModelContext& context) mutable { context.insert(record); });
  }
  template <Platform::PersistentModel T>
  [[nodiscard]] Platform::Async<void> remove(T record) {
    return run([record = std::move(record)](Platform::ModelContext& context) { context.remove(record); });
  }
  template <Platform::PersistentModel T>
  [[nodiscard]] Platform::Async<void> deleteAll(Platform::Predicate predicate) {
    return run([predicate = std::move(predicate)](Platform::ModelContext& context) {
      context.removeAll<T>(predicate);
    });
  }
  template <Platform::PersistentModel T>
  [[nodiscard]] Platform::Async<std::vector<T>> fetch(Platform::FetchDescriptor<T> descriptor) {
    return run([descriptor = std::move(descriptor)](Platform::ModelContext& context) {
      return context.fetch(descriptor);
    });
  }
  [[nodiscard]] Platform::Async<void> save();
  // Whether the store holds the record of `T` with the id (a count, no record read).
  template <Platform::PersistentModel T>
  [[nodiscard]] Platform::Async<bool> holds(std::string id) {
    return run([id = std::move(id)](Platform::ModelContext& context) { return holdsIn<T>(context, id); });
  }
  // Runs `step` in one turn of the actor unless the record of `T` with the id is held deleted here:
  // the store lacks it and editMarks() remember a deletion of it of `kind` made here (a purge that
  // landed while the step's caller waited). A purge marks the deletion before the store lets the
  // record go, so nothing can purge the record between the check and the step; `step` must run
  // to its end without suspending (a write queued in the cloud client, a mark). Whether it ran.
  template <Platform::PersistentModel T>
  [[nodiscard]] Platform::Async<bool> unlessDeletedHere(std::string kind, std::string id,
                                                        std::function<Platform::Async<void>()> step) {
    return runUnlessDeletedHere(std::move(kind), id,
                                [id](Platform::ModelContext& context) { return holdsIn<T>(context, id); },
                                std::move(step));
  }
  // The same for a copy of the record from the cloud, edited at `copy` (none: the oldest): `step`
  // (which applies it) is skipped where the store lacks the record and a deletion of it here is no
  // earlier than the copy, as after a purge that landed while the copy was weighed. A deletion
  // here before the copy was edited loses to it, as a later edit wins anywhere.
  template <Platform::PersistentModel T>
  [[nodiscard]] Platform::Async<bool> unlessDeletedAfter(std::string kind, std::string id, std::optional<Platform::Date> copy,
                                                         std::function<Platform::Async<void>()> step) {
    return runUnlessDeletedHere(kind, id,
                                [this, kind, id, copy](Platform::ModelContext& context) {
                                  return holdsIn<T>(context, id) || !editMarks_->deletedSince(kind, id, copy);
                                },
                                std::move(step));
  }
  // Rebuilds the store file without its free space and empties its log (ModelContainer::compact):
  // after a wipe, the deleted records are in neither file.
  [[nodiscard]] Platform::Async<void> compact();

  // --- user profile ------------------------------------------------------------------------------
  // The one stored profile. Several are merged into the one whose id is the signed-in user's (else
  // the earliest member), which takes the first non-empty e-mail, user name and nickname, the
  // earliest member-since date, every badge (a badge set anywhere stays set) and the highest count;
  // the others are deleted and the merge saved. No profile stored: nothing (none is created).
  [[nodiscard]] Platform::Async<std::optional<UserInfo>> fetchOrCreateUserInfo();
  // The stored profile with the same id takes the values, then `hadChanges`; saves always.
  [[nodiscard]] Platform::Async<void> updateUserInfo(UserInfo info, bool hadChanges);
  // The profile as fetchOrCreateUserInfo reads it, and as stored after `change`.
  struct UserInfoChange {
    UserInfo before;
    UserInfo after;
  };
  // In one turn: the profile fetchOrCreateUserInfo would return (several merged the same way),
  // changed by `change` and stored as updateUserInfo(changed, true) stores it, so no other write
  // can come between the read and the write. No profile stored: nothing, and nothing is written.
  [[nodiscard]] Platform::Async<std::optional<UserInfoChange>> changeUserInfo(std::function<void(UserInfo&)> change);

  // --- undo --------------------------------------------------------------------------------------
  // Keeps the window's undo manager (or its absence) for later groups.
  [[nodiscard]] Platform::Async<void> setUndoManager(UndoManagerBox box);

  // Runs `operation` (a nullary callable returning Async<T>) as one undo step named `actionName`
  // (see the class comment) and gives its value.
  template <class Op>
  [[nodiscard]] auto withUndoGroup(std::string actionName, Op operation);

  // Runs `operation` so that the groups opened inside it are saved and rolled back as usual but
  // leave no step in the undo menu. Only this operation is affected: other tasks' groups are
  // registered meanwhile as always.
  template <class Op>
  [[nodiscard]] auto withUndoRegistrationDisabled(Op operation);

  // Runs `operation` with the store's saves held: every save meanwhile (its own and, the context
  // being shared, any other task's) writes nothing, and all of it reaches the file as one
  // transaction at the first save after it ends (inside an undo group: the group's own save), or
  // never, when the group rolls back. For batches that must be all or nothing on disk too, such as
  // an import; keep them short.
  template <class Op>
  [[nodiscard]] auto withSavesHeld(Op operation);

  // Runs `operation` (an import, say) with the pulls held: it starts once the pulls' reads of the
  // local records under way have ended, and the reads that start meanwhile wait for its end, so a
  // pull never reads (and sends) records it may yet take back. Pulls wait here, never inside an
  // undo group, so nothing the operation awaits can wait for them. Never call a pull inside it.
  template <class Op>
  [[nodiscard]] auto withPullsHeld(Op operation);

  // A pull's read of the local records (`operation`, returning Async<T>): waits while an operation
  // holds the pulls, and keeps the next one from starting until it has read.
  template <class Op>
  [[nodiscard]] auto readForPull(Op operation);

  // Ends one group on the box's manager when it has one open (main actor only).
  static void endUndoGroup(const UndoManagerBox& box);

  // Reads every task and every project again into "allTasks" and "allProjects" (the built-in
  // projects stay in "allProjects"), and schedules or removes the reminder of every task that
  // came, changed or went with it. A failed read is logged; the collections not yet written keep
  // their values. Never fails.
  [[nodiscard]] Platform::Async<void> refreshSharedStateAfterUndo();

  // How many groups are open (tests and diagnostics).
  [[nodiscard]] Platform::Async<std::int64_t> undoGroupDepth();

  // --- tasks -------------------------------------------------------------------------------------
  // Task reads carry no sort key; the ordered ones are sorted afterwards by index (stable).
  [[nodiscard]] Platform::Async<void> addTask(ZelCore::TaskDo task);
  [[nodiscard]] Platform::Async<std::optional<ZelCore::TaskDo>> fetchTask(std::string id);
  // `filter` over the stored task's properties (Platform::Property("sectionID") == id); the
  // default holds for every task.
  [[nodiscard]] Platform::Async<std::vector<ZelCore::TaskDo>> fetchTasks(Platform::Predicate filter = {});
  [[nodiscard]] Platform::Async<std::vector<ZelCore::TaskDo>> fetchAllTasks();
  [[nodiscard]] Platform::Async<std::vector<ZelCore::TaskDo>> fetchTasksInList(std::string sectionID);
  // Each list's task indexes (a sectionID with the index of every task in it, a shared index as
  // often as it is held), lists by id and indexes ascending: counted by the store, no task read.
  [[nodiscard]] Platform::Async<std::vector<std::pair<std::string, std::vector<std::int64_t>>>> fetchTaskIndexesByList();
  // The greatest index among the tasks of the list, or nothing for an empty list; reads one task.
  [[nodiscard]] Platform::Async<std::optional<std::int64_t>> fetchGreatestTaskIndex(std::string sectionID);
  // Tasks whose end date includes a time and whose start (now when absent) is on the day of `day`.
  [[nodiscard]] Platform::Async<std::vector<ZelCore::TaskDo>> fetchTasksForDay(Platform::Date day);
  // Completed and deleted tasks that came from the project.
  [[nodiscard]] Platform::Async<std::vector<ZelCore::TaskDo>> fetchArchivedTasks(std::string projectID);
  // Saves also when no task has the id (nothing is inserted then).
  [[nodiscard]] Platform::Async<void> updateTask(ZelCore::TaskDo task, bool hadChanges);
  // The cloud took the copy of the task stamped `sent`: its changed mark is cleared while the stored
  // copy still carries that stamp (a later save keeps it until its own copy is taken).
  [[nodiscard]] Platform::Async<void> markTaskSent(std::string id, std::optional<Platform::Date> sent);
  // Moves the tasks into the completed list; pending, not saved.
  [[nodiscard]] Platform::Async<void> completeTasks(std::vector<std::string> ids, Platform::Date date);
  // Pending, not saved.
  [[nodiscard]] Platform::Async<void> deleteTask(std::string id);

  // --- projects, sections, areas (every fetch sorted by index ascending) --------------------------
  [[nodiscard]] Platform::Async<std::optional<ZelCore::Project>> fetchProject(std::string id);
  [[nodiscard]] Platform::Async<std::vector<ZelCore::Project>> fetchProjects(Platform::Predicate filter = {});
  [[nodiscard]] Platform::Async<void> addProject(ZelCore::Project project);
  [[nodiscard]] Platform::Async<void> updateProject(ZelCore::Project project, bool hadChanges);
  // Pending, not saved.
  [[nodiscard]] Platform::Async<void> setProjectCompletion(std::string id, bool isCompleted,
                                                           std::optional<Platform::Date> completionDate);
  [[nodiscard]] Platform::Async<void> deleteProject(std::string id);

  [[nodiscard]] Platform::Async<std::optional<ZelCore::ProjectSection>> fetchSection(std::string id);
  [[nodiscard]] Platform::Async<std::vector<ZelCore::ProjectSection>> fetchSections(Platform::Predicate filter = {});
  [[nodiscard]] Platform::Async<void> addSection(ZelCore::ProjectSection section);
  [[nodiscard]] Platform::Async<void> updateSection(ZelCore::ProjectSection section, bool hadChanges);
  [[nodiscard]] Platform::Async<void> deleteSection(std::string id);

  [[nodiscard]] Platform::Async<std::optional<ZelCore::Area>> fetchArea(std::string id);
  [[nodiscard]] Platform::Async<std::vector<ZelCore::Area>> fetchAreas(Platform::Predicate filter = {});
  [[nodiscard]] Platform::Async<void> addArea(ZelCore::Area area);
  // Always marks the stored area as changed.
  [[nodiscard]] Platform::Async<void> updateArea(ZelCore::Area area);
  [[nodiscard]] Platform::Async<void> deleteArea(std::string id);

  // --- tags (sorted by createdAt ascending) ------------------------------------------------------
  [[nodiscard]] Platform::Async<void> addTag(ZelCore::UserTag tag);
  [[nodiscard]] Platform::Async<std::optional<ZelCore::UserTag>> fetchTag(std::string id);
  [[nodiscard]] Platform::Async<std::vector<ZelCore::UserTag>> fetchTags(Platform::Predicate filter = {});
  // Saves only when the tag was found.
  [[nodiscard]] Platform::Async<void> updateTag(ZelCore::UserTag tag, bool hadChanges);
  [[nodiscard]] Platform::Async<void> deleteTag(std::string id);

  // --- streak (one stored record) ----------------------------------------------------------------
  // Creates, stores and returns the default streak when none is stored.
  [[nodiscard]] Platform::Async<Streak> fetchStreak();
  [[nodiscard]] Platform::Async<void> updateStreak(Streak streak);
  [[nodiscard]] Platform::Async<void> addStreak(Streak streak);
  [[nodiscard]] Platform::Async<void> deleteStreak();
  [[nodiscard]] Platform::Async<void> deleteAllStreaks();

  // --- daily progress (days of the current calendar) ---------------------------------------------
  [[nodiscard]] Platform::Async<std::optional<DailyProgress>> fetchDailyProgress(Platform::Date date);
  // Updates the record of the progress's day (found by day, not id); saves only when found.
  [[nodiscard]] Platform::Async<void> updateDailyProgress(DailyProgress progress);
  [[nodiscard]] Platform::Async<void> addDailyProgress(DailyProgress progress);
  // The last `days` days up to the start of today (1 ... 366), newest first, one per day.
  [[nodiscard]] Platform::Async<std::vector<DailyProgress>> fetchDailyProgressHistory(std::int64_t days);
  [[nodiscard]] Platform::Async<void> deleteDailyProgress(Platform::Date date);
  [[nodiscard]] Platform::Async<void> deleteAllDailyProgress();

  // --- user profiles -----------------------------------------------------------------------------
  [[nodiscard]] Platform::Async<void> addUserInfo(UserInfo info);
  [[nodiscard]] Platform::Async<std::vector<UserInfo>> fetchUserInfo();
  // Pending, not saved.
  [[nodiscard]] Platform::Async<void> deleteUserInfo(std::string id);
  // Saves always, also when no profile is stored.
  [[nodiscard]] Platform::Async<void> updateFirstUserInfo(UserInfo info, bool hadChanges);

  // What the task-limit check remembers between saves; read and written only in this actor's turns.
  WorkspaceLimitMemo& workspaceLimitMemo() { return workspaceLimitMemo_; }

  // The records changed here that the cloud has not shown back yet: "unsentEdits.json" beside the
  // store file, in memory for a store in memory. Safe from any thread.
  RecordEditMarks& editMarks() const { return *editMarks_; }

 private:
  struct Groups;
  struct Pulls;
  template <Platform::PersistentModel T>
  static bool holdsIn(Platform::ModelContext& context, const std::string& id) {
    return context.fetchCount(Platform::FetchDescriptor<T>(Platform::Property("id") == id)) > 0;
  }
  template <class T>
  static Platform::Async<void> keepResult(std::shared_ptr<std::optional<T>> out,
                                          std::function<Platform::Async<T>()> operation) {
    auto running = operation();
    out->emplace(co_await std::move(running));
  }
  template <class Fn, class R>
  static void runKeepingResult(Fn& fn, Platform::ModelContext& context, std::optional<R>& out) {
    out.emplace(fn(context));
  }

  // The type-erased bodies of the templates above (defined in the .cpp files).
  [[nodiscard]] Platform::Async<void> runErased(std::function<void(Platform::ModelContext&)> body);
  [[nodiscard]] Platform::Async<void> runUndoGroup(std::string actionName,
                                                   std::function<Platform::Async<void>()> operation);
  [[nodiscard]] Platform::Async<void> runWithRegistrationDisabled(std::function<Platform::Async<void>()> operation);
  [[nodiscard]] Platform::Async<void> runWithSavesHeld(std::function<Platform::Async<void>()> operation);
  [[nodiscard]] Platform::Async<void> savesHeldOnActor(std::function<Platform::Async<void>()> operation);
  [[nodiscard]] Platform::Async<void> runWithPullsHeld(std::function<Platform::Async<void>()> operation);
  [[nodiscard]] Platform::Async<void> runReadForPull(std::function<Platform::Async<void>()> operation);
  [[nodiscard]] Platform::Async<void> pullsHeldOnActor(std::function<Platform::Async<void>()> operation);
  [[nodiscard]] Platform::Async<void> readForPullOnActor(std::function<Platform::Async<void>()> operation);
  [[nodiscard]] Platform::Async<void> waitForPulls();
  void wakePulls();
  [[nodiscard]] Platform::Async<void> undoGroupOnActor(std::string actionName,
                                                       std::function<Platform::Async<void>()> operation);
  [[nodiscard]] Platform::Async<bool> runUnlessDeletedHere(std::string kind, std::string id,
                                                           std::function<bool(Platform::ModelContext&)> holds,
                                                           std::function<Platform::Async<void>()> step);
  [[nodiscard]] Platform::Async<bool> unlessDeletedHereOnActor(std::string kind, std::string id,
                                                               std::function<bool(Platform::ModelContext&)> holds,
                                                               std::function<Platform::Async<void>()> step);
  // Reverts (undo) or reapplies (redo) a step's changes and saves them at once.
  [[nodiscard]] Platform::Async<void> applyStepChanges(Platform::ChangeSet changes, bool reverting);
  [[nodiscard]] Platform::Async<void> applyStepChangesOnActor(Platform::ChangeSet changes, bool reverting);
  [[nodiscard]] Platform::Async<void> acquireGroupGate();
  void rollBackGroup(Platform::OperationToken token);
  void releaseGroupGate();

  Platform::Logger logger_{"ModelActorDatabase"};
  Platform::ModelContainer container_;
  std::unique_ptr<Platform::ModelContext> context_;
  std::shared_ptr<Groups> groups_;
  std::shared_ptr<Pulls> pulls_;
  WorkspaceLimitMemo workspaceLimitMemo_;
  std::shared_ptr<RecordEditMarks> editMarks_;
};

namespace detail {
template <class T>
struct AsyncResult;
template <class T, class E>
struct AsyncResult<asio::awaitable<T, E>> {
  using type = T;
};
}  // namespace detail

template <class Fn>
  requires std::invocable<Fn&, Platform::ModelContext&>
auto ModelActorDatabase::run(Fn fn) -> Platform::Async<std::invoke_result_t<Fn&, Platform::ModelContext&>> {
  using R = std::invoke_result_t<Fn&, Platform::ModelContext&>;
  if constexpr (std::is_void_v<R>) {
    auto running = runErased(std::function<void(Platform::ModelContext&)>(std::move(fn)));
    co_await std::move(running);
  } else {
    std::optional<R> result;
    auto running = runErased([&fn, &result](Platform::ModelContext& context) {
      runKeepingResult<Fn, R>(fn, context, result);
    });
    co_await std::move(running);
    co_return std::move(*result);
  }
}

template <class Op>
auto ModelActorDatabase::withUndoGroup(std::string actionName, Op operation) {
  using T = typename detail::AsyncResult<std::invoke_result_t<Op&>>::type;
  return [](ModelActorDatabase* self, std::string name, std::function<Platform::Async<T>()> op) -> Platform::Async<T> {
    if constexpr (std::is_void_v<T>) {
      auto running = self->runUndoGroup(std::move(name), std::move(op));
      co_await std::move(running);
    } else {
      auto out = std::make_shared<std::optional<T>>();
      auto running = self->runUndoGroup(std::move(name), [out, op] { return keepResult<T>(out, op); });
      co_await std::move(running);
      co_return std::move(**out);
    }
  }(this, std::move(actionName), std::function<Platform::Async<T>()>(std::move(operation)));
}

template <class Op>
auto ModelActorDatabase::withUndoRegistrationDisabled(Op operation) {
  using T = typename detail::AsyncResult<std::invoke_result_t<Op&>>::type;
  return [](ModelActorDatabase* self, std::function<Platform::Async<T>()> op) -> Platform::Async<T> {
    if constexpr (std::is_void_v<T>) {
      auto running = self->runWithRegistrationDisabled(std::move(op));
      co_await std::move(running);
    } else {
      auto out = std::make_shared<std::optional<T>>();
      auto running = self->runWithRegistrationDisabled([out, op] { return keepResult<T>(out, op); });
      co_await std::move(running);
      co_return std::move(**out);
    }
  }(this, std::function<Platform::Async<T>()>(std::move(operation)));
}

template <class Op>
auto ModelActorDatabase::withSavesHeld(Op operation) {
  using T = typename detail::AsyncResult<std::invoke_result_t<Op&>>::type;
  return [](ModelActorDatabase* self, std::function<Platform::Async<T>()> op) -> Platform::Async<T> {
    if constexpr (std::is_void_v<T>) {
      auto running = self->runWithSavesHeld(std::move(op));
      co_await std::move(running);
    } else {
      auto out = std::make_shared<std::optional<T>>();
      auto running = self->runWithSavesHeld([out, op] { return keepResult<T>(out, op); });
      co_await std::move(running);
      co_return std::move(**out);
    }
  }(this, std::function<Platform::Async<T>()>(std::move(operation)));
}

template <class Op>
auto ModelActorDatabase::withPullsHeld(Op operation) {
  using T = typename detail::AsyncResult<std::invoke_result_t<Op&>>::type;
  return [](ModelActorDatabase* self, std::function<Platform::Async<T>()> op) -> Platform::Async<T> {
    if constexpr (std::is_void_v<T>) {
      auto running = self->runWithPullsHeld(std::move(op));
      co_await std::move(running);
    } else {
      auto out = std::make_shared<std::optional<T>>();
      auto running = self->runWithPullsHeld([out, op] { return keepResult<T>(out, op); });
      co_await std::move(running);
      co_return std::move(**out);
    }
  }(this, std::function<Platform::Async<T>()>(std::move(operation)));
}

template <class Op>
auto ModelActorDatabase::readForPull(Op operation) {
  using T = typename detail::AsyncResult<std::invoke_result_t<Op&>>::type;
  return [](ModelActorDatabase* self, std::function<Platform::Async<T>()> op) -> Platform::Async<T> {
    auto out = std::make_shared<std::optional<T>>();
    auto running = self->runReadForPull([out, op] { return keepResult<T>(out, op); });
    co_await std::move(running);
    co_return std::move(**out);
  }(this, std::function<Platform::Async<T>()>(std::move(operation)));
}

}  // namespace Vorna
