// Deleting the edited event, and the discard confirmation that guards unsaved work.

#include "app/Sources/Planner/EventEditor/EventEditorFeature.hpp"

namespace Vorna {

namespace {
void closeEditor(EventEditorFeature::State& state) {
  state.selectedEvents.withLock([](std::vector<std::string>& ids) { ids.clear(); });
}
}  // namespace

EventEditorFeature::Effect EventEditorFeature::reduceDelete(State& state, const Action& action) const {
  return std::visit(
      Platform::overloaded{
          [&](const DismissDraftAttempted&) -> Effect {
            if (state.hasPendingRecurringEditChanges()) {
              state.pendingDiscardTarget = PendingDiscardTarget::recurringEventChanges;
            } else if (state.hasPendingEventEditChanges()) {
              state.pendingDiscardTarget = PendingDiscardTarget::eventChanges;
            } else if (state.isEditingDraft()) {
              // A draft always asks, even one never changed.
              state.pendingDiscardTarget = PendingDiscardTarget::draftEvent;
            } else {
              closeEditor(state);
              return {};
            }
            state.showDiscardDraftConfirmation = true;
            return {};
          },
          [&](const DiscardDraftConfirmed&) -> Effect {
            state.showDiscardDraftConfirmation = false;
            if (state.pendingDiscardTarget == PendingDiscardTarget::draftEvent) {
              state.draftEvent.withLock([](std::optional<ZelCore::Event>& draft) { draft.reset(); });
              closeEditor(state);
            } else if (state.pendingDiscardTarget == PendingDiscardTarget::eventChanges) {
              state.pendingEventEdit.reset();
              state.pendingEventEditBaseline.reset();
              state.pendingAddGoogleMeetOnSave = false;
            } else if (state.pendingDiscardTarget == PendingDiscardTarget::recurringEventChanges) {
              state.pendingRecurringEdit.reset();
              state.recurringEditRecurrenceBaseline.reset();
            }
            state.previousTimedDateRange.reset();
            state.pendingDiscardTarget.reset();
            refreshAvailabilityPresentation(state);
            return {};
          },
          [&](const DiscardDraftConfirmationDismissed&) -> Effect {
            state.showDiscardDraftConfirmation = false;
            state.pendingDiscardTarget.reset();
            return {};
          },
          [](const auto&) -> Effect { return {}; },
      },
      action);
}

}  // namespace Vorna
