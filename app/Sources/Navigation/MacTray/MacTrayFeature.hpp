#pragma once

// The tray's bookkeeping. It follows the shared selection (highlighted tasks, selected events,
// the draft event, the selected task, area and project) and its own assistant flag, keeps the
// event editor of the tray event as its optional child, and guards that editor's unsaved work:
// while the editor saves, every change of the selection is put back; while it holds a draft or
// unsaved changes, a change that would take it away is held back, the previous selection is put
// back and the editor asks to confirm the discard (the tray's alert). Keep editing drops the
// held-back selection, discard applies it. The tray's own clear and close actions go through the
// same rules; collapse and expand only change how the editor shows.
//
// The view sends `SelectionChanged` after any change of the six shared inputs; `SetShowAIChat`
// changes the tray's own flag. The New Task button adds an empty task where the page says and
// selects it; a failed add is shown in the warning banner.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/PlannerAvailabilityOverlayState.hpp"
#include "app/Sources/Data/Models/PlannerKeys.hpp"
#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Navigation/MacTray/MacTraySelectionSnapshot.hpp"
#include "app/Sources/Navigation/MacTray/MacTrayTaskCreationDestination.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorFeature.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Composition.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Feature.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Log/LoggerFwd.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

// What a selection puts in the tray (the highlight never decides it).
struct MacTrayTarget {
  enum class Kind { event, task, area, project, assistant, none };
  Kind kind = Kind::none;
  std::string id;
  bool operator==(const MacTrayTarget&) const = default;

  static MacTrayTarget of(const MacTraySelectionSnapshot& selection, const std::optional<std::string>& trayEventID);
};

// The texts of the discard alert: the draft variant, or the changes variant for unsaved changes
// of an event or a series.
struct MacTrayDiscardAlert {
  std::string title;
  std::string message;
  std::string keepEditing;
  std::string discard;
  bool operator==(const MacTrayDiscardAlert&) const = default;

  static MacTrayDiscardAlert forTarget(std::optional<PendingDiscardTarget> target);
};

struct MacTrayFeature {
  struct State {
    Platform::Shared<std::vector<std::string>> highlightedTasks{SharedKeys::highlightedTasks};
    Platform::Shared<std::vector<std::string>> selectedEvents{SharedKeys::selectedEvents};
    Platform::Shared<std::optional<std::string>> selectedTask{SharedKeys::selectedTask};
    Platform::Shared<std::optional<std::string>> selectedArea{SharedKeys::selectedArea};
    Platform::Shared<std::optional<std::string>> selectedProject{SharedKeys::selectedProject};
    Platform::Shared<std::optional<ZelCore::Event>> draftEvent{SharedKeys::draftEvent};
    Platform::Shared<Platform::IdentifiedArray<ZelCore::Event>> allEvents{SharedKeys::allEvents};
    Platform::Shared<PlannerAvailabilityOverlayState> plannerAvailabilityOverlay{SharedKeys::plannerAvailabilityOverlay};
    Platform::Shared<Panel> selectedPage{SharedKeys::selectedPage};
    Platform::Shared<double> taskListsWidth{SharedKeys::taskListsWidth};
    bool showAIChat = false;
    MacTrayEventEditorPresentation eventEditorPresentation;
    MacTraySelectionSnapshot lastStableTraySnapshot;
    std::optional<MacTraySelectionSnapshot> pendingTraySnapshot;
    std::optional<MacTraySelectionSnapshot> restoringTraySnapshot;
    // The editor of the tray event; its id is the event it was made for.
    std::optional<EventEditorFeature::State> eventEditor;
    // The task the New Task button added last: its editor takes the focus when it opens.
    std::optional<std::string> lastAddedTaskID;

    std::optional<std::string> eventEditorStoreID() const {
      return eventEditor ? std::optional(eventEditor->id) : std::nullopt;
    }
    MacTraySelectionSnapshot currentTraySnapshot() const;
    // The draft, else the first selected event when it is known.
    std::optional<ZelCore::Event> trayEvent() const;
    std::optional<std::string> trayEventID() const;
    // The editor, only when it was made for the tray event.
    const EventEditorFeature::State* trayEventEditor() const;
    bool isShowingCollapsedEventEditor() const;
    bool isShowingDiscardAlert() const { return eventEditor && eventEditor->showDiscardDraftConfirmation; }
    MacTrayDiscardAlert discardAlert() const {
      return MacTrayDiscardAlert::forTarget(eventEditor ? eventEditor->pendingDiscardTarget : std::nullopt);
    }

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, highlightedTasks, selectedEvents, selectedTask, selectedArea, selectedProject, draftEvent,
                 allEvents, plannerAvailabilityOverlay, selectedPage, taskListsWidth, showAIChat,
                 eventEditorPresentation, lastStableTraySnapshot, pendingTraySnapshot, restoringTraySnapshot,
                 eventEditor, lastAddedTaskID)
  };

  using OnAppear = Platform::Tag<"onAppear">;
  using SelectionChanged = Platform::Tag<"selectionChanged">;
  struct RequestTraySelection {
    MacTraySelectionSnapshot snapshot;
    bool operator==(const RequestTraySelection&) const = default;
  };
  struct SetShowAIChat {
    bool shown;
    bool operator==(const SetShowAIChat&) const = default;
  };
  using ClearTraySelection = Platform::Tag<"clearTraySelection">;
  using CloseEventEditor = Platform::Tag<"closeEventEditor">;
  using CollapseEventEditor = Platform::Tag<"collapseEventEditor">;
  using ExpandEventEditor = Platform::Tag<"expandEventEditor">;
  using KeepEditing = Platform::Tag<"keepEditing">;
  using ConfirmDiscard = Platform::Tag<"confirmDiscard">;
  using DisplayRangeChanged = Platform::Tag<"displayRangeChanged">;
  using NewTaskButtonTapped = Platform::Tag<"newTaskButtonTapped">;
  // An action of the editor made for the event `id`; one for an editor replaced since is dropped.
  struct EventEditorAction {
    std::string id;
    EventEditorFeature::Action action;
    bool operator==(const EventEditorAction&) const = default;
  };
  using Action = std::variant<OnAppear, SelectionChanged, RequestTraySelection, SetShowAIChat, ClearTraySelection,
                              CloseEventEditor, CollapseEventEditor, ExpandEventEditor, KeepEditing, ConfirmDiscard,
                              DisplayRangeChanged, NewTaskButtonTapped, EventEditorAction>;
  using Effect = Platform::Effect<Action>;

  static auto children() {
    return Platform::steps(
        Platform::ifLet<&State::eventEditor, &EventEditorAction::id, &EventEditorAction::action>(EventEditorFeature{}));
  }

  Platform::Dependency<Platform::UUIDKey> uuid;
  Platform::Dependency<Platform::DateKey> date;
  Platform::Reducer<EventEditorFeature> editor;
  Platform::Logger logger{"MacTray"};

  Effect reduce(State& state, const Action& action) const;

  // The tray's add: one "Add Task" undo step that selects the new task; a failure is logged and
  // shown ("Error adding new task", or a reached limit's own message).
  static Platform::Async<void> addTrayTask(std::string id, ZelCore::TaskDo task,
                                           MacTrayTaskCreationDestination destination, Platform::Logger logger);
  // Drops the availability overlay entry that the editor of `eventID` owns.
  static void clearEventEditorOverlay(PlannerAvailabilityOverlayState& overlay, const std::string& eventID);

 private:
  struct Guard;
};

}  // namespace Vorna
