#pragma once

#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Undo/UndoAction.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace Platform {

class NotificationCenter;

// The window's undo menu: a stack of named steps to undo and one to redo.
//
// A step is built by a group: beginUndoGrouping() opens it, the actions registered meanwhile go
// into it, and the outermost endUndoGrouping() closes it; groups opened inside one only count
// levels, so the outermost group is the step. A group that registered nothing leaves no step. An
// action registered with no group open is a step of its own. A new step empties the redo stack.
//
// undo() takes the newest step back (its actions in reverse order), moves it to the redo stack and
// then posts didUndoChangeNotification; redo() makes it again (in order) and posts
// didRedoChangeNotification. Both return false when there is nothing to do, when a group is open,
// or while another undo or redo is still running. A step registered while an undo or redo runs
// replaces what that undo or redo would have offered next (the redo stack stays empty).
//
// Touch the manager only on the main actor. Undo and redo keep the manager's state alive while they
// run, so destroying the manager meanwhile is safe.
class UndoManager {
 public:
  static constexpr std::string_view didUndoChangeNotification = "UndoManagerDidUndoChangeNotification";
  static constexpr std::string_view didRedoChangeNotification = "UndoManagerDidRedoChangeNotification";

  UndoManager();  // posts to NotificationCenter::defaultCenter()
  explicit UndoManager(NotificationCenter& center);
  ~UndoManager();
  UndoManager(const UndoManager&) = delete;
  UndoManager& operator=(const UndoManager&) = delete;

  void beginUndoGrouping();
  // Throws std::logic_error when no group is open.
  void endUndoGrouping();
  // How many groups are open.
  int groupingLevel() const noexcept;

  // Names the step being built, or the newest step to undo when no group is open.
  void setActionName(std::string name);
  std::string undoActionName() const;  // empty when there is nothing to undo or it has no name
  std::string redoActionName() const;
  // "Undo Add Task", or "Undo" alone for a step without a name; likewise "Redo …".
  std::string undoMenuItemTitle() const;
  std::string redoMenuItemTitle() const;

  // Registration is off while disable calls outnumber enable calls; registrations are then
  // dropped. enableUndoRegistration() without a matching disable throws std::logic_error.
  void disableUndoRegistration();
  void enableUndoRegistration();
  bool isUndoRegistrationEnabled() const noexcept;

  void registerUndo(UndoAction action);

  bool canUndo() const noexcept;
  bool canRedo() const noexcept;
  bool isUndoing() const noexcept;
  bool isRedoing() const noexcept;

  // True when a step was undone (redone). An action's error reaches the caller after the actions
  // of the step that had already run were put back; the step then stays where it was.
  [[nodiscard]] Async<bool> undo();
  [[nodiscard]] Async<bool> redo();

  // Empties both stacks (an open group keeps counting its levels but loses what it collected).
  void removeAllActions();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace Platform
