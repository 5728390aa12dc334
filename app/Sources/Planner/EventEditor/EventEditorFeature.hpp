#pragma once

// The event editor's state as far as its hosts need it: the event it edits (the shared draft, or
// the selected event with its id), its stage, whether a save runs, whether it holds unsaved
// changes of an event or of a series, and the discard confirmation. Editing, saving and the
// working copies of an edit come with the full editor; until then the change and saving flags are
// plain fields that only tests set, and the discard actions drop what the flags stand for.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorState.hpp"
#include "core/Sources/Models/Event.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

struct EventEditorFeature {
  struct State {
    Platform::Shared<Platform::IdentifiedArray<ZelCore::Event>> allEvents{SharedKeys::allEvents};
    Platform::Shared<std::optional<ZelCore::Event>> draftEvent{SharedKeys::draftEvent};
    Platform::Shared<std::vector<std::string>> selectedEvents{SharedKeys::selectedEvents};
    EventEditorState editorStage = EventEditorState::eventDetails;
    std::optional<PendingDiscardTarget> pendingDiscardTarget;
    bool isSavingDraftEvent = false;
    bool isSavingPendingEventEdit = false;
    bool hasPendingEventEditChanges = false;
    bool hasPendingRecurringEditChanges = false;
    bool showDiscardDraftConfirmation = false;
    std::string id;
    // The event the editor was opened on, when a host gave one.
    std::optional<ZelCore::Event> event;

    explicit State(std::string eventID) : id(std::move(eventID)) {}
    // The editor for a selected event: its id and the event itself.
    explicit State(ZelCore::Event selected) : id(selected.id), event(std::move(selected)) {}

    bool isSaving() const { return isSavingDraftEvent || isSavingPendingEventEdit; }
    // The shared draft is this editor's event.
    bool isEditingDraft() const;
    // A draft, or unsaved changes of an event or of its series.
    bool hasUnsavedWork() const {
      return isEditingDraft() || hasPendingEventEditChanges || hasPendingRecurringEditChanges;
    }
    // The event as it stands in the editor: the draft, else the stored event with the editor's id.
    std::optional<ZelCore::Event> editedEvent() const;

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, allEvents, draftEvent, selectedEvents, editorStage, pendingDiscardTarget, isSavingDraftEvent,
                 isSavingPendingEventEdit, hasPendingEventEditChanges, hasPendingRecurringEditChanges,
                 showDiscardDraftConfirmation, id, event)
  };

  // The host wants the editor gone: ask first when something would be lost, else close.
  using DismissDraftAttempted = Platform::Tag<"dismissDraftAttempted">;
  using DiscardDraftConfirmed = Platform::Tag<"discardDraftConfirmed">;
  using DiscardDraftConfirmationDismissed = Platform::Tag<"discardDraftConfirmationDismissed">;
  using PlannerDisplayRangeChanged = Platform::Tag<"plannerDisplayRangeChanged">;
  using Action =
      std::variant<DismissDraftAttempted, DiscardDraftConfirmed, DiscardDraftConfirmationDismissed, PlannerDisplayRangeChanged>;
  using Effect = Platform::Effect<Action>;

  Effect reduce(State& state, const Action& action) const;
};

}  // namespace Vorna
