// Deleting the edited event, and the discard confirmation that guards unsaved work.

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/CalendarManagerClient.hpp"
#include "app/Sources/Data/Calendar/EventNudges/EventNudgeScheduler.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorFeature.hpp"
#include "platform/CalendarStore/CalendarStoreError.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace {

using ZelCore::Event;
using Span = Platform::CalendarSpan;

constexpr std::string_view errorDeletingRecurringEvent = "Error deleting recurring event.";

void closeEditor(EventEditorFeature::State& state) {
  state.selectedEvents.withLock([](std::vector<std::string>& ids) { ids.clear(); });
}

// The editor closes and its attendees' availability leaves the planner.
void closeForDelete(EventEditorFeature::State& state) {
  closeEditor(state);
  state.plannerAvailabilityOverlay.withLock([](PlannerAvailabilityOverlayState& overlay) {
    if (overlay.eventEditor) overlay.eventEditor.reset();
  });
}

// What a delete aims at: the event as the provider holds it (a working copy may have moved it to
// another calendar or day), else the copy shown.
Event deleteTarget(const EventEditorFeature::State& state) {
  if (auto stored = state.storedEvent()) return *stored;
  return state.editedEvent();
}

RecurringEventDeletionScope googleScope(RecurringDeletionOption option) {
  switch (option) {
    case RecurringDeletionOption::thisEvent: return RecurringEventDeletionScope::thisInstanceOnly;
    case RecurringDeletionOption::thisAndFollowing: return RecurringEventDeletionScope::thisAndFollowing;
    case RecurringDeletionOption::allEvents: return RecurringEventDeletionScope::allEvents;
  }
  return RecurringEventDeletionScope::thisInstanceOnly;
}

Platform::Async<void> deleteSingle(Event event) {
  // The manager withdraws the event's nudges first, then deletes it and reports its own failure.
  auto deleting = Platform::Dependency<CalendarManagerKey>{}()->deleteSingleEvent(std::move(event));
  co_await std::move(deleting);
}

Platform::Async<void> deleteLocalSeries(Event event, RecurringDeletionOption option) {
  const Platform::Logger logger{"EventEditorFeature"};
  const auto local = Platform::Dependency<AppleCalendarControlKey>{}();
  // The occurrence the editor holds, by its own original start: a day may hold several of one
  // series (two times a day, an hourly rule, a moved occurrence), and only this one is meant.
  Event target = std::move(event);
  if (option == RecurringDeletionOption::allEvents) {
    // From the first occurrence: the store resolves an event without an occurrence date to it.
    target.originalStartTime.reset();
  } else if (!target.originalStartTime) {
    // Never the first occurrence in its place: without its own date it is asked for at its start.
    target.originalStartTime = target.startDate;
  }
  const Span span = option == RecurringDeletionOption::thisEvent ? Span::thisEvent : Span::futureEvents;
  try {
    auto deleting = local->deleteEvent(target, span);
    co_await std::move(deleting);
  } catch (const Platform::CalendarStoreError& error) {
    if (error.code == Platform::CalendarStoreError::Code::eventNotFound) {
      // Gone already (deleted or moved since it was read): nothing else is deleted in its place.
      logger.error("EKEvent with ID {} not found", Platform::priv(target.eventID));
      co_return;
    }
    logger.error("Error deleting recurring event: {}", Platform::priv(error.what()));
    WarningHelper::showWarning(errorDeletingRecurringEvent, std::nullopt, WarningType::error);
  } catch (const std::exception& error) {
    logger.error("Error deleting recurring event: {}", Platform::priv(error.what()));
    WarningHelper::showWarning(errorDeletingRecurringEvent, std::nullopt, WarningType::error);
  }
}

Platform::Async<void> deleteRecurring(Event event, RecurringDeletionOption option) {
  auto withdrawing = Platform::Dependency<EventNudgeSchedulerKey>{}()->cancelNudges(event.eventID);
  co_await std::move(withdrawing);
  if (event.source.isGoogle()) {
    try {
      auto deleting = Platform::Dependency<GoogleCalendarControlKey>{}()->deleteRecurringEvent(event, googleScope(option),
                                                                                               "none");
      co_await std::move(deleting);
    } catch (const std::exception&) {
      WarningHelper::showWarning(errorDeletingRecurringEvent, std::nullopt, WarningType::error);
    }
    co_return;
  }
  auto deleting = deleteLocalSeries(std::move(event), option);
  co_await std::move(deleting);
}

}  // namespace

EventEditorFeature::Effect EventEditorFeature::reduceDelete(State& state, const Action& action) const {
  return std::visit(
      Platform::overloaded{
          [&](const DeleteButtonTapped&) -> Effect {
            const bool draft = state.isEditingDraft();
            const Event event = draft ? state.editedEvent() : deleteTarget(state);
            closeForDelete(state);
            if (draft) {
              state.draftEvent.withLock([](std::optional<Event>& value) { value.reset(); });
              return {};
            }
            // Outlives the editor: the delete runs on whatever happens to the editor meanwhile.
            Platform::spawn(deleteSingle(event));
            return {};
          },
          [&](const DeleteRecurringButtonTapped& tapped) -> Effect {
            const Event event = state.isEditingDraft() ? state.editedEvent() : deleteTarget(state);
            closeForDelete(state);
            Platform::spawn(deleteRecurring(event, tapped.option));
            return {};
          },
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
              state.draftEvent.withLock([](std::optional<Event>& draft) { draft.reset(); });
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
