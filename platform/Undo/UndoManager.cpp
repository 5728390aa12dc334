/*
 * Keeps undo and redo history as two stacks of steps and runs a step's actions as coroutines.
 * Registered actions collect in the open group, or form a step at once, and enter the undo stack
 * through pushNewStep(). runStep() serves both directions: it takes a step off one stack, lets
 * runActions() execute it, and puts it on the other stack if nothing changed the history
 * meanwhile. All of this works on one shared State, which a running step holds on to.
 */
#include "platform/Undo/UndoManager.hpp"

#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/NotificationCenter.hpp"
#include "platform/Log/Logger.hpp"

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Platform {

namespace {

struct Step {
  std::string actionName;
  std::vector<UndoAction> actions;
};

enum class Running { none, undo, redo };

}  // namespace

struct UndoManager::State {
  explicit State(NotificationCenter& notificationCenter) : center(notificationCenter) {}

  NotificationCenter& center;
  std::vector<Step> undoStack;
  std::vector<Step> redoStack;
  Step building;  // the step of the open group
  int level = 0;
  int disabled = 0;
  Running running = Running::none;
  // Counts new steps, so an undo or redo that finishes can tell whether one arrived meanwhile.
  std::uint64_t generation = 0;

  // Every new step comes through here, so clearing the redo stack and raising the generation
  // always go together with the push.
  void pushNewStep(Step step) {
    undoStack.push_back(std::move(step));
    redoStack.clear();
    ++generation;
  }
};

namespace {

const Logger& undoLog() {
  static const Logger logger("UndoManager");
  return logger;
}

// Runs the step's actions in one direction: undo takes them back newest first, redo makes them
// again oldest first. If one fails, those already run are run the other way, so that the step is
// whole again, and the action's error goes on; `whole` turns false when even that fails (the step
// then no longer matches what it changed).
Async<void> runActions(std::vector<UndoAction> actions, bool undoing, bool* whole) {
  const std::size_t count = actions.size();
  std::size_t done = 0;
  std::exception_ptr error;
  try {
    // After a failure, done is the number of actions that completed, and the failing one is not
    // counted. Undoing A, B, C where B fails leaves done at 1, so the loop further down redoes
    // only C.
    for (; done < count; ++done) {
      auto& action = actions[undoing ? count - 1 - done : done];
      auto running = undoing ? action.undo() : action.redo();
      co_await std::move(running);
    }
  } catch (...) {
    // A handler may not contain co_await, so the error is kept here and the restoring happens
    // after the catch block.
    error = std::current_exception();
  }
  if (!error) co_return;
  try {
    while (done > 0) {
      --done;
      auto& action = actions[undoing ? count - 1 - done : done];
      auto restoring = undoing ? action.redo() : action.undo();
      co_await std::move(restoring);
    }
  } catch (...) {
    *whole = false;
  }
  std::rethrow_exception(error);
}

Async<bool> runStep(std::shared_ptr<UndoManager::State> state, bool undoing) {
  auto& from = undoing ? state->undoStack : state->redoStack;
  if (from.empty() || state->level > 0 || state->running != Running::none) co_return false;
  // The step is on neither stack while it runs; each path below decides whether it returns to one.
  Step step = std::move(from.back());
  from.pop_back();
  state->running = undoing ? Running::undo : Running::redo;
  const std::uint64_t generation = state->generation;

  std::exception_ptr error;
  bool whole = true;
  try {
    // The actions are passed as a copy, because the step itself is still needed afterwards for one
    // of the stacks.
    auto running = runActions(step.actions, undoing, &whole);
    co_await std::move(running);
  } catch (...) {
    error = std::current_exception();
  }
  // Cleared before the notification goes out, so an observer that asks canUndo() or canRedo() gets
  // the answer for the finished state.
  state->running = Running::none;
  // False when a step was registered or the history was emptied during the run. With A and B on
  // the undo stack, registering C while B is being undone leaves A and C there, and B is dropped
  // instead of becoming available for redo.
  const bool untouched = generation == state->generation;
  const std::string name = step.actionName;
  if (error) {
    // A step that failed goes back to the stack it came from only if its actions were fully
    // restored and the history has not moved on.
    if (whole && untouched) {
      auto& back = undoing ? state->undoStack : state->redoStack;
      back.push_back(std::move(step));
    }
    undoLog().error("{} of \"{}\" failed{}", pub(undoing ? "Undo" : "Redo"), pub(name),
                    pub(whole ? "" : "; the step could not be restored and was dropped"));
    std::rethrow_exception(error);
  }
  if (untouched) {
    auto& to = undoing ? state->redoStack : state->undoStack;
    to.push_back(std::move(step));
  }
  const auto notification = undoing ? UndoManager::didUndoChangeNotification
                                    : UndoManager::didRedoChangeNotification;
  state->center.post(std::string(notification), {{"actionName", name}});
  co_return true;
}

std::string menuTitle(std::string_view verb, const std::string& name) {
  return name.empty() ? std::string(verb) : std::string(verb) + " " + name;
}

}  // namespace

UndoManager::UndoManager() : UndoManager(NotificationCenter::defaultCenter()) {}

UndoManager::UndoManager(NotificationCenter& center) : state_(std::make_shared<State>(center)) {}

UndoManager::~UndoManager() = default;

void UndoManager::beginUndoGrouping() {
  // Only the outermost group starts a fresh step; resetting in an inner one would lose the actions
  // collected so far.
  if (state_->level == 0) state_->building = Step{};
  ++state_->level;
}

void UndoManager::endUndoGrouping() {
  if (state_->level == 0) throw std::logic_error("endUndoGrouping called with no open undo group");
  --state_->level;
  if (state_->level > 0) return;
  // Empties the collecting step as it is closed, so nothing carries over into the next group.
  Step step = std::exchange(state_->building, Step{});
  if (!step.actions.empty()) state_->pushNewStep(std::move(step));
}

int UndoManager::groupingLevel() const noexcept { return state_->level; }

void UndoManager::setActionName(std::string name) {
  // Nested groups share one step, so the last name set wins. With no group open and nothing to
  // undo, the name is ignored.
  if (state_->level > 0) {
    state_->building.actionName = std::move(name);
  } else if (!state_->undoStack.empty()) {
    state_->undoStack.back().actionName = std::move(name);
  }
}

std::string UndoManager::undoActionName() const {
  return state_->undoStack.empty() ? std::string() : state_->undoStack.back().actionName;
}

std::string UndoManager::redoActionName() const {
  return state_->redoStack.empty() ? std::string() : state_->redoStack.back().actionName;
}

std::string UndoManager::undoMenuItemTitle() const { return menuTitle("Undo", undoActionName()); }

std::string UndoManager::redoMenuItemTitle() const { return menuTitle("Redo", redoActionName()); }

void UndoManager::disableUndoRegistration() { ++state_->disabled; }

void UndoManager::enableUndoRegistration() {
  if (state_->disabled == 0) {
    throw std::logic_error("enableUndoRegistration called without a matching disableUndoRegistration");
  }
  --state_->disabled;
}

bool UndoManager::isUndoRegistrationEnabled() const noexcept { return state_->disabled == 0; }

void UndoManager::registerUndo(UndoAction action) {
  // Checked before the group, so a dropped action neither joins an open step nor clears the redo
  // stack.
  if (state_->disabled > 0) return;
  if (state_->level > 0) {
    state_->building.actions.push_back(std::move(action));
    return;
  }
  Step step;
  step.actions.push_back(std::move(action));
  state_->pushNewStep(std::move(step));
}

// The same conditions under which runStep() refuses to run; the two must change together, as must
// canRedo().
bool UndoManager::canUndo() const noexcept {
  return !state_->undoStack.empty() && state_->level == 0 && state_->running == Running::none;
}

bool UndoManager::canRedo() const noexcept {
  return !state_->redoStack.empty() && state_->level == 0 && state_->running == Running::none;
}

bool UndoManager::isUndoing() const noexcept { return state_->running == Running::undo; }

bool UndoManager::isRedoing() const noexcept { return state_->running == Running::redo; }

Async<bool> UndoManager::undo() { return runStep(state_, true); }

Async<bool> UndoManager::redo() { return runStep(state_, false); }

void UndoManager::removeAllActions() {
  state_->undoStack.clear();
  state_->redoStack.clear();
  state_->building.actions.clear();
  // Keeps an undo or redo in progress from putting its step back onto the emptied stacks when it
  // finishes.
  ++state_->generation;
}

}  // namespace Platform
