#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"

#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/TaskUtils/TaskReminderSchedulerKey.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TaskContext.hpp"
#include "platform/Concurrency/Waiter.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

#include <algorithm>
#include <deque>
#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Vorna {

namespace {

// What an operation's task carries about undo groups: the group it runs in (writes are captured
// for that group; a group opened with the same token joins it) and whether the groups it opens
// stay out of the undo menu. Installed in the task context, so spawned children and actor hops
// inherit it.
struct GroupMark {
  std::optional<Platform::OperationToken> token;
  bool registrationDisabled = false;
};

// The task-context slot of the mark (its address is the key).
constexpr char groupMarkSlot = 0;

const GroupMark* currentMark() {
  const auto& context = Platform::TaskContext::current();
  if (!context) return nullptr;
  const auto* value = context->find(&groupMarkSlot);
  return value ? static_cast<const GroupMark*>(value->get()) : nullptr;
}

Platform::TaskContext::Ptr contextWithMark(GroupMark mark) {
  return Platform::TaskContext::with(Platform::TaskContext::current(), &groupMarkSlot,
                                     std::make_shared<const GroupMark>(std::move(mark)));
}

Platform::Async<void> invoke(std::function<Platform::Async<void>()> operation) {
  auto running = operation();
  co_await std::move(running);
}

Platform::Async<void> waitFor(std::shared_ptr<Platform::Waiter> waiter) {
  auto waiting = waiter->wait();
  co_await std::move(waiting);
}

// Posts `job` to the main actor at once and gives the wait for it. The undo manager's groups must
// close whatever happens to the task: the post is made here, not inside a coroutine, because a
// cancelled task never starts the body of a coroutine it awaits, so a posting coroutine would
// leave the group open. Once posted, the job runs even if the wait ends early, and the main
// actor's queue keeps it ahead of any group begun later.
Platform::Async<void> onMainAlways(std::function<void()> job, const Platform::Logger* logger) {
  auto waiter = std::make_shared<Platform::Waiter>();
  Platform::MainActor::post([job = std::move(job), waiter, logger] {
    try {
      job();
    } catch (const std::exception& error) {
      logger->error("Undo manager step failed: {}", Platform::pub(error.what()));
    }
    waiter->wake();
  });
  return waitFor(std::move(waiter));
}

// A shell word for the path: single quotes, each quote inside written as '\''.
std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += "'";
  return quoted;
}

}  // namespace

// Actor-confined state of the undo groups (touched only on the actor's strand, except the undo
// manager, which is only handed to the main actor).
struct ModelActorDatabase::Groups {
  std::weak_ptr<Platform::UndoManager> undoManager;
  std::int64_t depth = 0;
  // The group that holds the gate, and the groups of other operations waiting for it in order.
  bool gateHeld = false;
  std::optional<Platform::OperationToken> open;
  std::deque<std::shared_ptr<Platform::Waiter>> waiting;
};

struct ModelActorDatabase::Pulls {
  // An operation holding the pulls (an import), and the pulls' reads of the local records under
  // way; whoever waits for either to change is woken at every change and looks again.
  bool held = false;
  std::int64_t reading = 0;
  std::vector<std::shared_ptr<Platform::Waiter>> waiting;
};

ModelActorDatabase::ModelActorDatabase(Platform::ModelContainer container)
    : container_(std::move(container)),
      context_(std::make_unique<Platform::ModelContext>(container_)),
      groups_(std::make_shared<Groups>()),
      pulls_(std::make_shared<Pulls>()),
      editMarks_(std::make_shared<RecordEditMarks>(
          container_.configuration().isStoredInMemoryOnly
              ? std::filesystem::path()
              : container_.configuration().url.parent_path() / "unsentEdits.json")) {
  // A write belongs to the group whose token the writing task carries; outside groups (and inside
  // a stretch with registration off) nothing is captured.
  context_->setOperationSource([]() -> std::optional<Platform::OperationToken> {
    const auto* mark = currentMark();
    return mark ? mark->token : std::nullopt;
  });
  // The marks a group's operation sets go back with the group when it fails.
  editMarks_->readStepWith([]() -> std::optional<std::uint64_t> {
    const auto* mark = currentMark();
    if (!mark || !mark->token) return std::nullopt;
    return mark->token->value;
  });
}

ModelActorDatabase::~ModelActorDatabase() = default;

std::string ModelActorDatabase::sqliteDebugCommand() const {
  const auto& configuration = container_.configuration();
  if (configuration.isStoredInMemoryOnly || configuration.url.empty()) return "No SQLite database found.";
  return "sqlite3 " + shellQuoted(configuration.url.string());
}

Platform::Async<void> ModelActorDatabase::runErased(std::function<void(Platform::ModelContext&)> body) {
  return onActor([this, body = std::move(body)] { body(*context_); });
}

Platform::Async<bool> ModelActorDatabase::runUnlessDeletedHere(std::string kind, std::string id,
                                                               std::function<bool(Platform::ModelContext&)> holds,
                                                               std::function<Platform::Async<void>()> step) {
  return onActor(unlessDeletedHereOnActor(std::move(kind), std::move(id), std::move(holds), std::move(step)));
}

Platform::Async<bool> ModelActorDatabase::unlessDeletedHereOnActor(std::string kind, std::string id,
                                                                   std::function<bool(Platform::ModelContext&)> holds,
                                                                   std::function<Platform::Async<void>()> step) {
  // The marks first: without a deletion remembered here, the store is not asked.
  if (editMarks_->deletion(kind, id) && !holds(*context_)) co_return false;
  auto stepping = step();
  co_await std::move(stepping);
  co_return true;
}

Platform::Async<void> ModelActorDatabase::save() {
  return onActor([this] { context_->save(); });
}

Platform::Async<void> ModelActorDatabase::compact() {
  return onActor([this] { container_.compact(); });
}

Platform::Async<std::int64_t> ModelActorDatabase::undoGroupDepth() {
  return onActor([this] { return groups_->depth; });
}

// --- undo groups -----------------------------------------------------------------------------

Platform::Async<void> ModelActorDatabase::setUndoManager(UndoManagerBox box) {
  return onActor([this, box = std::move(box)] {
    groups_->undoManager = box.value;
    logger_.debug("Stored UndoManager availability: {}", Platform::pub(box.value ? 1 : 0));
  });
}

void ModelActorDatabase::endUndoGroup(const UndoManagerBox& box) {
  if (box.value && box.value->groupingLevel() > 0) box.value->endUndoGrouping();
}

Platform::Async<void> ModelActorDatabase::acquireGroupGate() {
  if (!groups_->gateHeld) {
    groups_->gateHeld = true;
    co_return;
  }
  auto waiter = std::make_shared<Platform::Waiter>();
  groups_->waiting.push_back(waiter);
  auto waiting = waiter->wait();
  const bool woken = co_await std::move(waiting);
  if (!woken) {
    auto& queue = groups_->waiting;
    queue.erase(std::remove(queue.begin(), queue.end(), waiter), queue.end());
    throw Platform::CancellationError{};
  }
  // The releasing group handed the gate over: it stays held.
}

void ModelActorDatabase::releaseGroupGate() {
  groups_->open.reset();
  while (!groups_->waiting.empty()) {
    auto next = std::move(groups_->waiting.front());
    groups_->waiting.pop_front();
    if (next->wake()) return;  // handed over
  }
  groups_->gateHeld = false;
}

Platform::Async<void> ModelActorDatabase::runUndoGroup(std::string actionName,
                                                       std::function<Platform::Async<void>()> operation) {
  return onActor(undoGroupOnActor(std::move(actionName), std::move(operation)));
}

// One group, on the actor. Groups do not interleave: the gate is held from the grouping's begin to
// its end, so a group of another operation waits here for it; a group opened by the operation
// holding the gate (its task carries the open group's token) joins the open group instead, which
// also keeps nested groups from waiting for themselves.
Platform::Async<void> ModelActorDatabase::undoGroupOnActor(std::string actionName,
                                                           std::function<Platform::Async<void>()> operation) {
  const GroupMark* mark = currentMark();
  const bool registrationDisabled = mark && mark->registrationDisabled;
  if (mark && mark->token && groups_->open == mark->token) {
    auto joined = invoke(std::move(operation));
    co_await std::move(joined);
    co_return;
  }

  auto entering = acquireGroupGate();
  co_await std::move(entering);
  struct GateHold {
    ModelActorDatabase* self;
    ~GateHold() { self->releaseGroupGate(); }
  } hold{this};

  // The grouping's begin and end are a pair: a task cancelled before the begin is posted (also in
  // the turn that handed it the gate) posts neither, and once the begin is posted every way out
  // posts the end.
  if (Platform::isCurrentTaskCancelled()) throw Platform::CancellationError{};
  const auto token = Platform::OperationToken::make();
  groups_->open = token;
  const UndoManagerBox box{groups_->undoManager.lock()};
  auto beginning = onMainAlways(
      [box, actionName] {
        if (!box.value) return;
        box.value->beginUndoGrouping();
        box.value->setActionName(actionName);
      },
      &logger_);
  try {
    co_await std::move(beginning);
  } catch (...) {
    // Posted at once; the wait for it is dropped, as the task is ending anyway.
    static_cast<void>(onMainAlways([box] { endUndoGroup(box); }, &logger_));
    throw;
  }

  context_->beginCapture(token);
  editMarks_->beginStep(token.value);
  ++groups_->depth;
  std::exception_ptr failure;
  try {
    auto running = Platform::withContext(contextWithMark({token, registrationDisabled}), invoke(std::move(operation)));
    co_await std::move(running);
  } catch (...) {
    failure = std::current_exception();
  }

  Platform::ChangeSet changes;
  if (!failure) {
    try {
      context_->save();
      changes = context_->endCapture(token);
    } catch (const std::exception& error) {
      // A step whose save failed did not happen: take its own changes back so no later save
      // writes them without an undo step, and tell the caller.
      logger_.error("Failed to save the undo group \"{}\": {}", Platform::pub(actionName),
                    Platform::priv(error.what()));
      failure = std::current_exception();
    }
  }
  groups_->depth = std::max<std::int64_t>(0, groups_->depth - 1);

  // A failed step's marks go back with its changes: a save the store took back is no edit.
  editMarks_->endStep(token.value, failure != nullptr);
  if (failure) {
    rollBackGroup(token);
    auto ending = onMainAlways([box] { endUndoGroup(box); }, &logger_);
    co_await std::move(ending);
    std::rethrow_exception(failure);
  }

  std::weak_ptr<ModelActorDatabase> weak = weak_from_this();
  auto ending = onMainAlways(
      [box, changes = std::move(changes), weak, registrationDisabled] {
        if (!box.value) return;
        if (!changes.empty() && !registrationDisabled) {
          box.value->registerUndo(Platform::UndoAction{
              [weak, changes]() -> Platform::Async<void> {
                auto self = weak.lock();
                if (!self) throw std::logic_error("The store is no longer open.");
                return self->applyStepChanges(changes, true);
              },
              [weak, changes]() -> Platform::Async<void> {
                auto self = weak.lock();
                if (!self) throw std::logic_error("The store is no longer open.");
                return self->applyStepChanges(changes, false);
              }});
        }
        endUndoGroup(box);
      },
      &logger_);
  co_await std::move(ending);
}

// Takes a failed group's own changes back. Those its operation had already saved come back as
// pending changes, so they are saved at once: the store file must not keep half a failed step.
// (That save also writes what other operations left pending, as every save of the context does;
// their changes stay as they made them.)
void ModelActorDatabase::rollBackGroup(Platform::OperationToken token) {
  context_->rollbackOperation(token);
  if (!context_->hasChanges()) return;
  try {
    context_->save();
  } catch (const std::exception& error) {
    logger_.error("Failed to save the rollback of an undo group: {}", Platform::priv(error.what()));
  }
}

Platform::Async<void> ModelActorDatabase::applyStepChanges(Platform::ChangeSet changes, bool reverting) {
  auto self = shared_from_this();
  auto applying = onActor(applyStepChangesOnActor(std::move(changes), reverting));
  co_await std::move(applying);
}

// Undo and redo: the step's changes go back (or in again) as changes of an operation of their own,
// saved at once; a failure takes them back out and reaches the undo manager, which keeps the step.
// They wait for an open group like any other group, so a step is never reverted in the middle of
// another operation's group.
Platform::Async<void> ModelActorDatabase::applyStepChangesOnActor(Platform::ChangeSet changes, bool reverting) {
  auto entering = acquireGroupGate();
  co_await std::move(entering);
  struct GateHold {
    ModelActorDatabase* self;
    ~GateHold() { self->releaseGroupGate(); }
  } hold{this};

  const auto token = Platform::OperationToken::make();
  context_->beginCapture(token);
  try {
    Platform::ModelContext::OperationScope scope(*context_, token);
    if (reverting) {
      context_->revert(changes);
    } else {
      context_->reapply(changes);
    }
    context_->save();
  } catch (const std::exception& error) {
    logger_.error("Failed to save the {} change: {}", Platform::pub(reverting ? "undone" : "redone"),
                  Platform::priv(error.what()));
    context_->rollbackOperation(token);
    throw;
  }
  context_->endCapture(token);
}

Platform::Async<void> ModelActorDatabase::runWithRegistrationDisabled(std::function<Platform::Async<void>()> operation) {
  const GroupMark* mark = currentMark();
  GroupMark disabled{mark ? mark->token : std::nullopt, true};
  auto running = Platform::withContext(contextWithMark(std::move(disabled)), invoke(std::move(operation)));
  co_await std::move(running);
}

Platform::Async<void> ModelActorDatabase::runWithSavesHeld(std::function<Platform::Async<void>()> operation) {
  return onActor(savesHeldOnActor(std::move(operation)));
}

// On the actor: the hold is taken here and released when this frame ends, however it ends
// (success, failure or cancellation), so a hold never outlives its operation.
Platform::Async<void> ModelActorDatabase::savesHeldOnActor(std::function<Platform::Async<void>()> operation) {
  context_->holdSaves();
  struct Release {
    Platform::ModelContext& context;
    ~Release() { context.releaseSaves(); }
  } release{*context_};
  auto running = invoke(std::move(operation));
  co_await std::move(running);
}

// --- pulls held by an import ----------------------------------------------------------------------

Platform::Async<void> ModelActorDatabase::runWithPullsHeld(std::function<Platform::Async<void>()> operation) {
  return onActor(pullsHeldOnActor(std::move(operation)));
}

Platform::Async<void> ModelActorDatabase::runReadForPull(std::function<Platform::Async<void>()> operation) {
  return onActor(readForPullOnActor(std::move(operation)));
}

Platform::Async<void> ModelActorDatabase::waitForPulls() {
  auto waiter = std::make_shared<Platform::Waiter>();
  pulls_->waiting.push_back(waiter);
  auto waiting = waiter->wait();
  if (!co_await std::move(waiting)) {
    std::erase(pulls_->waiting, waiter);
    throw Platform::CancellationError{};
  }
}

void ModelActorDatabase::wakePulls() {
  const auto waiting = std::exchange(pulls_->waiting, {});
  for (const auto& waiter : waiting) waiter->wake();
}

// On the actor. The hold is taken before the reads under way are waited for, so that none starts
// meanwhile, and released when this frame ends, however it ends.
Platform::Async<void> ModelActorDatabase::pullsHeldOnActor(std::function<Platform::Async<void>()> operation) {
  while (pulls_->held) {
    auto waiting = waitForPulls();
    co_await std::move(waiting);
  }
  pulls_->held = true;
  struct Release {
    ModelActorDatabase* self;
    ~Release() {
      self->pulls_->held = false;
      self->wakePulls();
    }
  } release{this};
  while (pulls_->reading > 0) {
    auto waiting = waitForPulls();
    co_await std::move(waiting);
  }
  auto running = invoke(std::move(operation));
  co_await std::move(running);
}

Platform::Async<void> ModelActorDatabase::readForPullOnActor(std::function<Platform::Async<void>()> operation) {
  while (pulls_->held) {
    auto waiting = waitForPulls();
    co_await std::move(waiting);
  }
  ++pulls_->reading;
  struct Done {
    ModelActorDatabase* self;
    ~Done() {
      if (--self->pulls_->reading == 0) self->wakePulls();
    }
  } done{this};
  auto reading = invoke(std::move(operation));
  co_await std::move(reading);
}

// --- refresh after undo and redo ---------------------------------------------------------------

namespace {

Platform::Async<void> rescheduleChangedReminders(Platform::IdentifiedArray<ZelCore::TaskDo> before,
                                                 Platform::IdentifiedArray<ZelCore::TaskDo> after) {
  // Only tasks with a reminder before or after have a request to change.
  const TaskDatabase tasks;
  std::vector<std::string> gone;
  for (const auto& task : before) {
    if (task.reminder && !after.contains(task.id)) gone.push_back(task.id);
  }
  if (!gone.empty()) {
    Platform::Dependency<TaskReminderSchedulerKey>{}()->removePending(gone);
  }
  for (const auto& task : after) {
    const auto* old = before.find(task.id);
    if (old ? *old == task || (!old->reminder && !task.reminder) : !task.reminder) continue;
    auto rescheduling = tasks.rescheduleTaskReminders(task);
    co_await std::move(rescheduling);
  }
}

}  // namespace

// The built-in lists lead "allProjects", as every full read of the projects gives them; the stored
// projects follow. A stored project under a built-in id does not replace the built-in list.
Platform::Async<void> ModelActorDatabase::refreshSharedStateAfterUndo() {
  std::vector<ZelCore::TaskDo> tasks;
  try {
    auto fetching = fetchTasks();
    tasks = co_await std::move(fetching);
  } catch (const std::exception& error) {
    logger_.error("Failed to refresh shared state after undo: {}", Platform::priv(error.what()));
    co_return;
  }
  const Platform::IdentifiedArray<ZelCore::TaskDo> taskCollection(std::move(tasks));
  Platform::Shared allTasks{SharedKeys::allTasks};
  const auto before = allTasks.value();
  allTasks.set(taskCollection);
  logger_.debug("Refreshed shared task cache with {} tasks", Platform::pub(taskCollection.size()));
  // A task that an undo or redo brought back, changed or took away gets its reminder as it now
  // stands, as a save of it would have done.
  auto rescheduling = rescheduleChangedReminders(before, taskCollection);
  co_await std::move(rescheduling);

  std::vector<ZelCore::Project> projects;
  try {
    auto fetching = fetchProjects();
    projects = co_await std::move(fetching);
  } catch (const std::exception& error) {
    logger_.error("Failed to refresh shared state after undo: {}", Platform::priv(error.what()));
    co_return;
  }
  std::vector<ZelCore::Project> listed;
  listed.reserve(projects.size() + 3);
  for (const std::string_view id : {"inbox", "completed", "deleted"}) {
    listed.push_back(ZelCore::Project::makeBaseProject(id));
  }
  for (auto& project : projects) listed.push_back(std::move(project));
  const Platform::IdentifiedArray<ZelCore::Project> projectCollection(std::move(listed));
  Platform::Shared(SharedKeys::allProjects).set(projectCollection);
  logger_.debug("Refreshed shared project cache with {} projects", Platform::pub(projectCollection.size()));
}

}  // namespace Vorna
