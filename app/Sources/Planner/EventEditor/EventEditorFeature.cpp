#include "app/Sources/Planner/EventEditor/EventEditorFeature.hpp"

namespace Vorna {

bool EventEditorFeature::State::isEditingDraft() const {
  const auto draft = draftEvent.value();
  return draft && draft->id == id;
}

std::optional<ZelCore::Event> EventEditorFeature::State::editedEvent() const {
  if (auto draft = draftEvent.value(); draft && draft->id == id) return draft;
  const auto events = allEvents.value();
  if (const auto* stored = events.find(id)) return *stored;
  return std::nullopt;
}

namespace {
void closeEditor(EventEditorFeature::State& state) {
  state.selectedEvents.withLock([](std::vector<std::string>& ids) { ids.clear(); });
}
}  // namespace

EventEditorFeature::Effect EventEditorFeature::reduce(State& state, const Action& action) const {
  return std::visit(
      Platform::overloaded{
          [&](const DismissDraftAttempted&) -> Effect {
            if (state.hasPendingRecurringEditChanges) {
              state.pendingDiscardTarget = PendingDiscardTarget::recurringEventChanges;
            } else if (state.hasPendingEventEditChanges) {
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
              state.hasPendingEventEditChanges = false;  // the editor stays on the stored event
            } else if (state.pendingDiscardTarget == PendingDiscardTarget::recurringEventChanges) {
              state.hasPendingRecurringEditChanges = false;
            }
            state.pendingDiscardTarget.reset();
            return {};
          },
          [&](const DiscardDraftConfirmationDismissed&) -> Effect {
            state.showDiscardDraftConfirmation = false;
            state.pendingDiscardTarget.reset();
            return {};
          },
          [](const PlannerDisplayRangeChanged&) -> Effect { return {}; },
      },
      action);
}

}  // namespace Vorna
