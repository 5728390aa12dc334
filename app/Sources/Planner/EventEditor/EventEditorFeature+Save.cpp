// Saving: the draft (created at its provider, with a Meet conference when one was asked for), a
// pending edit of a stored event (its changed fields, a queued conference, a calendar move, or a
// Google event re-created when its kind changed), the meeting link and the join window.

#include <exception>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/CalendarManagerClient.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Calendar/EventNudges/EventNudgeScheduler.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarError.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Planner/EventEditor/EventEditDiff.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorFeature.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Base/URLComponents.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/EffectRun.hpp"
#include "platform/Feature/TaskResult.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace {

using ZelCore::Event;
using F = EventEditorFeature;
using Send = Platform::Send<F::Action>;

// Given to Google with a conference request and with a calendar move.
constexpr std::string_view noneSent = "none";
// The user sees these fixed texts; the details of an error go to the log, marked as private.
constexpr std::string_view errorSavingEvent = "Error saving event.";
constexpr std::string_view errorAddingMeet = "Error adding Google Meet.";

Platform::Logger editorLogger() { return Platform::Logger{"EventEditorFeature"}; }

std::shared_ptr<GoogleCalendarControl> google() { return Platform::Dependency<GoogleCalendarControlKey>{}(); }

// Throws for a missing account as well as for an empty one, so callers can use the result without
// a check.
std::string requiredAccount(const Event& event) {
  const auto email = F::accountEmail(event);
  if (!email || email->empty()) throw GoogleCalendarError(GoogleCalendarError::Case::noAccountEmailInEvent);
  return *email;
}

Platform::Async<void> withdrawNudges(std::string eventID) {
  auto withdrawing = Platform::Dependency<EventNudgeSchedulerKey>{}()->cancelNudges(std::move(eventID));
  co_await std::move(withdrawing);
}

// The link the user typed: trimmed; with a scheme ("https:", "mailto:") it must be http or https
// with a host; without one, a text that starts with a host name ("zoom.us/j/1") gets "https://";
// anything else, and nothing, removes the link.
std::optional<std::string> typedLink(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::string trimmed = Platform::Text::trimmingWhitespaceAndNewlines(*text);
  // White space inside the text rules it out as a link: "zoom.us my room" gives none.
  if (trimmed.empty() || trimmed.find_first_of(" \t\r\n") != std::string::npos) return std::nullopt;
  // A scheme is letters, digits, "+", "-" or "." before the first ":"; one with a dot is a host
  // name followed by a port.
  const auto colon = trimmed.find(':');
  const auto schemeEnd = trimmed.find_first_not_of(
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.");
  // The colon must be the first character a scheme cannot contain. In "mailto:x" both positions
  // are 6 and no dot precedes, so it has a scheme. In "zoom.us:443" both are 7, but a dot precedes
  // and "://" does not follow, so it has none. In "zoom.us/j:1" the slash at 7 comes before the
  // colon at 9, so it has none either.
  const bool hasScheme = colon != std::string::npos && colon == schemeEnd && colon > 0 &&
                         (trimmed.compare(colon, 3, "://") == 0 || trimmed.substr(0, colon).find('.') == std::string::npos);
  std::string candidate = trimmed;
  if (!hasScheme) {
    const std::string host = trimmed.substr(0, trimmed.find_first_of("/?#:"));
    // The search for a dot comes first for a reason: it rejects an empty host, as in "/j/1",
    // before front and back are called, which are undefined on an empty string. It also turns away
    // a plain word such as "notes"; the "@" test turns away a mail address.
    if (host.find('.') == std::string::npos || host.find('@') != std::string::npos || host.front() == '.' ||
        host.back() == '.') {
      return std::nullopt;
    }
    candidate = "https://" + trimmed;
  }
  const auto parts = Platform::URLComponents::parse(candidate);
  if (!parts || !parts->scheme()) return std::nullopt;
  const std::string scheme = Platform::Text::lowercased(*parts->scheme());
  const auto host = parts->host();
  if ((scheme != "http" && scheme != "https") || !host || host->empty()) return std::nullopt;
  return candidate;
}

// Sets the link on the copy that receives edits: the series copy, this editor's draft, else the
// pending edit (begun from the stored event when needed).
void setEditedLink(F::State& state, const std::optional<std::string>& url) {
  F::updateEditedEvent(state, [url](Event& event) { event.url = url; });
}

Platform::Async<void> saveDraft(Send send, Event draft, bool addMeeting) {
  // One coroutine covers both providers, so a single taskResult catches what either throws. The
  // lambda captures nothing: parameters are kept in the coroutine's frame, whereas captures would
  // live in the lambda object. The meeting flag has no effect on a local event.
  auto saving = [](Event event, bool meeting) -> Platform::Async<void> {
    if (event.source.isGoogle()) {
      auto creating = F::saveDraftEffect(std::move(event), meeting);
      co_await std::move(creating);
    } else {
      auto adding = Platform::Dependency<AppleCalendarControlKey>{}()->addEvent(std::move(event));
      co_await std::move(adding);
    }
  };
  auto result = Platform::taskResult(saving(std::move(draft), addMeeting));
  auto answer = co_await std::move(result);
  auto sending = send(F::SaveDraftEventResponse{std::move(answer)});
  co_await std::move(sending);
}

Platform::Async<void> addMeetNow(Send send, std::string accountEmail, Event event) {
  // An error becomes a value here, so a failed request still reaches the reducer, which then
  // lowers isAddingGoogleMeet.
  auto result = Platform::taskResult(google()->addGoogleMeet(accountEmail, event.calendarID, event.id, std::string(noneSent)));
  auto answer = co_await std::move(result);
  auto sending = send(F::AddGoogleMeetResponse{std::move(answer)});
  co_await std::move(sending);
}

// Runs the save and reports its outcome or its error as one action. The effect works on its own
// copies, while the state keeps the pending edit until that answer arrives.
Platform::Async<void> savePendingEdit(Send send, Event baseline, Event edited, bool addMeeting) {
  auto result = Platform::taskResult(F::savePendingEditEffect(std::move(baseline), std::move(edited), addMeeting));
  auto answer = co_await std::move(result);
  auto sending = send(F::SavePendingEventEditResponse{std::move(answer)});
  co_await std::move(sending);
}

}  // namespace

// Creates the Google event and then, if asked, its conference as a second request, because that
// request needs the new event's id. Returns that id, which replaceGoogleEvent uses to clean up and
// the reducer to select the new event.
Platform::Async<std::string> EventEditorFeature::saveDraftEffect(Event event, bool addMeeting) {
  Event toCreate = event;
  // The placeholder of a queued conference is never sent as the event's link.
  if (addMeeting) toCreate.url.reset();
  // The copy is given away here; the original stays intact for the account and the calendar id
  // that the conference request needs.
  auto adding = google()->addEvent(std::move(toCreate));
  const std::string newID = co_await std::move(adding);
  if (!addMeeting) co_return newID;
  const std::string email = requiredAccount(event);
  // Marked once the id is known and before the request starts, so the event counts as waiting for
  // its conference while the request runs.
  Platform::Shared(SharedKeys::allEvents).withLock([&newID](Platform::IdentifiedArray<Event>& events) {
    markCreatedEventMeetPending(events, newID);
  });
  // C++ does not allow co_await inside a catch block, so the exception is kept and the rollback is
  // awaited after it.
  std::exception_ptr failure;
  try {
    auto meeting = google()->addGoogleMeet(email, event.calendarID, newID, std::string(noneSent));
    co_await std::move(meeting);
  } catch (...) {
    if (Platform::isCancellation(std::current_exception())) throw;
    failure = std::current_exception();
  }
  if (failure) {
    auto rollingBack = rollBackCreatedGoogleEvent(email, event.calendarID, newID, failure);
    co_await std::move(rollingBack);
  }
  co_return newID;
}

// The new event is created before the old one is deleted. If the creation throws, the old event
// has not been touched.
Platform::Async<std::string> EventEditorFeature::replaceGoogleEvent(Event baseline, Event edited, bool addMeeting) {
  // Checked before anything is created: without the old event's account the deletion below could
  // not be made, and a new event would already exist.
  const std::string email = requiredAccount(baseline);
  auto creating = saveDraftEffect(edited, addMeeting);
  const std::string newID = co_await std::move(creating);
  std::exception_ptr failure;
  try {
    auto deleting = google()->deleteEvent(email, baseline.calendarID, baseline.id);
    co_await std::move(deleting);
  } catch (...) {
    if (Platform::isCancellation(std::current_exception())) throw;
    failure = std::current_exception();
  }
  if (failure) {
    // The old event stays: the new one must not stand beside it.
    if (const auto editedEmail = accountEmail(edited); editedEmail && !editedEmail->empty()) {
      try {
        auto cleaning = google()->deleteEvent(*editedEmail, edited.calendarID, newID);
        co_await std::move(cleaning);
      } catch (...) {
        // Other errors of this cleanup are dropped, so that the failed deletion, which is the
        // actual cause, is the one reported below.
        if (Platform::isCancellation(std::current_exception())) throw;
      }
    }
    std::rethrow_exception(failure);
  }
  // The nudges belong to the old event, so they are withdrawn once its deletion has succeeded.
  auto withdrawing = withdrawNudges(baseline.eventID);
  co_await std::move(withdrawing);
  co_return newID;
}

// Runs the steps in a fixed order: changed fields, conference, calendar move, cache, nudges. An
// exception ends the sequence, and what earlier steps did at the provider is not undone here.
Platform::Async<EventEditorFeature::PendingEventSaveOutcome> EventEditorFeature::savePendingEditEffect(
    Event baseline, Event edited, bool addMeeting) {
  // A Google event whose kind changed is created anew and gets a new id, so none of the steps
  // below apply to it. A local event goes on with the field update.
  if (baseline.source.isGoogle() && edited.type != baseline.type) {
    auto replacing = replaceGoogleEvent(baseline, edited, addMeeting);
    co_return PendingEventSaveOutcome::replaced(co_await std::move(replacing));
  }
  // With a conference queued, the edited copy holds the placeholder link that
  // AddGoogleMeetConfirmed set, so the diff is told about it.
  const auto changes = EventEditDiff::changedFields(baseline, edited, addMeeting);
  if (!changes.empty()) {
    auto updating = Platform::Dependency<CalendarManagerKey>{}()->updateEvent(baseline, changes,
                                                                            Platform::CalendarSpan::thisEvent);
    co_await std::move(updating);
  }
  // Made while the event is still in the baseline's calendar, which the request names; after the
  // move below that calendar id would be outdated.
  if (addMeeting && baseline.source.isGoogle()) {
    auto meeting = google()->addGoogleMeet(requiredAccount(baseline), baseline.calendarID, baseline.id,
                                           std::string(noneSent));
    co_await std::move(meeting);
  }
  // Starts as true so that an edit without a move counts as complete. A false from the provider
  // does not throw: the other changes are saved, and the outcome carries the flag to
  // mergeSavedEdit.
  bool calendarMoved = true;
  if (edited.calendarID != baseline.calendarID) {
    if (baseline.source.isGoogle()) {
      auto moving = google()->moveEvent(baseline, edited.calendarID, std::string(noneSent));
      calendarMoved = co_await std::move(moving);
    } else {
      auto moving = Platform::Dependency<AppleCalendarControlKey>{}()->moveEvent(baseline.eventID, edited.calendarID);
      calendarMoved = co_await std::move(moving);
    }
  }
  auto caching = Platform::Dependency<EventCacheManagerKey>{}()->saveNow();
  co_await std::move(caching);
  auto withdrawing = withdrawNudges(baseline.eventID);
  co_await std::move(withdrawing);
  PendingEventSaveOutcome outcome = PendingEventSaveOutcome::updated();
  outcome.calendarMoved = calendarMoved;
  co_return outcome;
}

// Both ends are included, and 900 seconds are 15 minutes. For a start at 10:00 the answer is true
// from 09:45:00, where delta is -900, to 10:15:00, where it is 900. Without a date it is false.
bool EventEditorFeature::isWithin15Minutes(std::optional<Platform::Date> date, Platform::Date now) {
  if (!date) return false;
  const double delta = now.timeIntervalSince(*date);
  return delta >= -900 && delta <= 900;
}

// Saving cases raise a flag before they start an effect, and the matching response lowers it
// first, on success and failure alike. A new early return therefore belongs before the flag is
// raised.
EventEditorFeature::Effect EventEditorFeature::reduceSave(State& state, const Action& action) const {
  return std::visit(
      Platform::overloaded{
          // --- the draft
          [&](const SaveDraftEvent&) -> Effect {
            if (!state.isEditingDraft()) return {};
            auto draft = state.draftEvent.value();
            // The draft is shared and is read a second time here, so it can be gone although the
            // check above passed.
            if (!draft) return {};
            state.isSavingDraftEvent = true;
            return Effect::run(saveDraft, std::move(*draft), state.pendingAddGoogleMeetOnSave);
          },
          [&](const SaveDraftEventResponse& response) -> Effect {
            state.isSavingDraftEvent = false;
            // A failure leaves the draft and the queued conference in place, so the user can save
            // again without typing anything anew.
            if (!response.result) {
              editorLogger().error("Error saving draft event: {}",
                                   Platform::priv(response.result.error().localizedDescription()));
              WarningHelper::showWarning(errorSavingEvent, std::nullopt, WarningType::error);
              return {};
            }
            state.pendingAddGoogleMeetOnSave = false;
            state.draftEvent.withLock([](std::optional<Event>& draft) { draft.reset(); });
            state.selectedEvents.withLock([](std::vector<std::string>& ids) { ids.clear(); });
            // Asks for the editor to be closed; SaveFlowDismissed lowers it again.
            state.shouldDismissAfterSave = true;
            return {};
          },
          [&](const SaveFlowDismissed&) -> Effect {
            state.shouldDismissAfterSave = false;
            state.pendingEventEditBaseline.reset();
            return {};
          },
          // --- the meeting link
          [&](const AddGoogleMeetConfirmed&) -> Effect {
            const Event edited = state.editedEvent();
            if (!edited.source.isGoogle()) return {};
            // Saving a series has no step that makes a conference, so none is queued for it.
            if (state.hasPendingRecurringEdit()) return {};
            if (state.storedEvent() || state.isEditingDraft()) {
              // Queued: the conference is made when the event is saved.
              state.pendingAddGoogleMeetOnSave = true;
              // The placeholder stands in as the link until the save; saveDraftEffect removes it
              // before the event is created.
              setEditedLink(state, googleMeetPlaceholderURL());
              return {};
            }
            const auto email = accountEmail(edited);
            if (!email || email->empty()) return {};
            // Raised after the account check, because the response is what lowers it: an early
            // return with the flag up would leave it up.
            state.isAddingGoogleMeet = true;
            return Effect::run(addMeetNow, *email, edited);
          },
          [&](const AddGoogleMeetResponse& response) -> Effect {
            state.isAddingGoogleMeet = false;
            if (!response.result) {
              editorLogger().error("Error adding Google Meet: {}",
                                   Platform::priv(response.result.error().localizedDescription()));
              WarningHelper::showWarning(errorAddingMeet, std::nullopt, WarningType::error);
            }
            return {};
          },
          [&](const SaveVideoCallLink& link) -> Effect {
            const auto url = typedLink(link.link);
            // Saving a link, even an empty one, withdraws a queued conference; otherwise the next
            // save would still make one.
            state.pendingAddGoogleMeetOnSave = false;
            setEditedLink(state, url);
            return {};
          },
          [&](const CheckEventWithin15minutes&) -> Effect {
            state.joinVideoCallEnabled =
                isWithin15Minutes(state.editedEvent().startDate, Platform::Dependency<Platform::DateKey>{}()());
            return {};
          },
          // --- a pending edit of a stored event
          [&](const SavePendingEventEdit&) -> Effect {
            // The baseline is the event as it was when the edit began; if none was kept, the event
            // as stored now takes its place.
            auto baseline = state.pendingEventEditBaseline ? state.pendingEventEditBaseline : state.storedEvent();
            if (!baseline || !state.pendingEventEdit) return {};
            if (!state.hasPendingEventEditChanges()) return {};
            state.isSavingPendingEventEdit = true;
            // The pending edit is copied, not moved, because the response needs it for the merge
            // and a failed save leaves it for another try.
            return Effect::run(savePendingEdit, std::move(*baseline), *state.pendingEventEdit,
                               state.pendingAddGoogleMeetOnSave);
          },
          [&](const SavePendingEventEditResponse& response) -> Effect {
            state.isSavingPendingEventEdit = false;
            // Returns before the resets at the end, so the edit, its baseline and the queued
            // conference remain.
            if (!response.result) {
              editorLogger().error("Error saving event edits: {}",
                                   Platform::priv(response.result.error().localizedDescription()));
              WarningHelper::showWarning(errorSavingEvent, std::nullopt, WarningType::error);
              return {};
            }
            const PendingEventSaveOutcome& outcome = *response.result;
            if (outcome.isReplaced()) {
              // The id this editor was opened with names the deleted event, so the selection
              // passes to the new one and the editor closes.
              state.selectedEvents.withLock(
                  [&outcome](std::vector<std::string>& ids) { ids = {*outcome.newEventID}; });
              state.shouldDismissAfterSave = true;
            } else if (state.pendingEventEditBaseline && state.pendingEventEdit) {
              const Event& baseline = *state.pendingEventEditBaseline;
              const Event& edited = *state.pendingEventEdit;
              const bool meetingPending = state.pendingAddGoogleMeetOnSave;
              const std::string& id = state.id;
              state.allEvents.withLock([&](Platform::IdentifiedArray<Event>& events) {
                if (const Event* current = events.find(id)) {
                  // The event may have changed in the list while the save ran. The merge therefore
                  // receives the current event along with the baseline and the edit, instead of
                  // the edit simply replacing it.
                  events.upsert(EventEditDiff::mergeSavedEdit(*current, baseline, edited, meetingPending,
                                                              outcome.calendarMoved));
                } else {
                  // The event left the list in the meantime, so the edited copy is put back under
                  // this editor's id.
                  Event stored = edited;
                  stored.id = id;
                  events.upsert(std::move(stored));
                }
              });
            }
            // These resets must follow the merge, since baseline and edited above are references
            // into the two optionals.
            state.pendingEventEdit.reset();
            state.pendingEventEditBaseline.reset();
            state.pendingAddGoogleMeetOnSave = false;
            state.pendingEventTypeChangeWarning.reset();
            state.previousTimedDateRange.reset();
            refreshAvailabilityPresentation(state);
            return Effect::send(UpdateEventFields{});
          },
          [](const auto&) -> Effect { return {}; },
      },
      action);
}

}  // namespace Vorna
