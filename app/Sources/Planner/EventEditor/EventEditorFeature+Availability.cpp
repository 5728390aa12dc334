// The attendees' availability while the attendee list of a Google event is shown: one entry per
// attendee, their calendars read around the planner's shown range, the shown ones drawn in the
// editor's slot of the shared overlay, and free slots offered.

#include <algorithm>
#include <chrono>
#include <unordered_set>

#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorFeature.hpp"
#include "app/Sources/Planner/EventEditor/AttendeesList.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyKey.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/EffectRun.hpp"

namespace Vorna {

using ZelCore::Event;
using ZelCore::Participant;
using Access = ParticipantCalendarAccessStatus;
using Visibility = ParticipantCalendarVisibility;

namespace {

using Effect = EventEditorFeature::Effect;
using Send = Platform::Send<EventEditorFeature::Action>;

// A change of the planner's range waits this long before it asks for a refresh, and a newer change
// starts the wait again. With changes at 0, 200 and 400 ms, one refresh goes out, at 750 ms.
constexpr auto availabilityPause = std::chrono::milliseconds(350);

// The first call resolves the dependency, the second asks it for the time, so a replaced clock
// also governs the fetch window and the suggestions.
Platform::Date now() { return Platform::Dependency<Platform::DateKey>{}()(); }

bool showsAvailability(const EventEditorFeature::State& state, const Event& edited) {
  return state.editorStage == EventEditorState::attendeeList && edited.source.isGoogle();
}

// Serves both as the sort key of a batch and as the key under which the reducer files an outcome.
// A value that is not a payload must be a Failure, or std::get throws.
const std::string& keyOf(const ParticipantCalendarFetchOutcome& outcome) {
  if (const auto* payload = std::get_if<ParticipantCalendarFetchPayload>(&outcome.value)) return payload->normalizedEmail;
  return std::get<ParticipantCalendarFetchOutcome::Failure>(outcome.value).normalizedEmail;
}

// Reads one attendee's calendar. The parameters are taken by value because the coroutine may
// outlive the caller's strings. A failed read comes back as a failure outcome rather than an
// exception, so one unreadable calendar does not cost the batch its other answers.
Platform::Async<ParticipantCalendarFetchOutcome> fetchOne(std::string accountEmail, std::string participantEmail,
                                                          ParticipantAvailabilityFetchWindow window,
                                                          std::string editedEventID) {
  std::optional<GoogleParticipantCalendarAvailability> read;
  try {
    auto fetching = Platform::Dependency<GoogleCalendarControlKey>{}()->fetchParticipantAvailability(
        accountEmail, participantEmail, window.fetchRange);
    read = co_await std::move(fetching);
  } catch (...) {
    // Cancellation has to travel on as an exception. Swallowed here, a cancelled read would turn
    // into a failure outcome and could mark the person unavailable.
    if (Platform::isCancellation(std::current_exception())) throw;
    // An unreadable calendar is no news to the user: the person just shows as unavailable.
  }
  if (!read) co_return ParticipantCalendarFetchOutcome::failure(participantEmail);
  // The window travels with the events so that the reducer can record which range they cover.
  ParticipantCalendarFetchPayload payload{.normalizedEmail = participantEmail, .window = window,
                                          .busyEvents = {}, .workingLocationEvents = {}};
  // Working locations are kept apart from busy events: the overlay draws the busy ones alone,
  // while the slot search is given both lists.
  for (Event& event : read->events) {
    if (event.eventID == editedEventID) continue;  // the edited event never blocks itself
    (event.type == ZelCore::EventType::workingLocation ? payload.workingLocationEvents : payload.busyEvents)
        .push_back(std::move(event));
  }
  co_return ParticipantCalendarFetchOutcome::success(std::move(payload));
}

// Sends a single action once the whole batch has been read, so the slowest calendar decides when
// the answers reach the state. It holds its own copies and touches no State.
Platform::Async<void> sendAvailability(Send send, std::vector<std::string> needed, std::string accountEmail,
                                       ParticipantAvailabilityFetchWindow window, std::string editedEventID) {
  auto fetching = EventEditorFeature::fetchParticipantAvailabilityBatch(std::move(needed), std::move(accountEmail),
                                                                        std::move(window), std::move(editedEventID));
  std::vector<ParticipantCalendarFetchOutcome> outcomes = co_await std::move(fetching);
  auto sending = send(EventEditorFeature::ParticipantAvailabilityBatchResponse{std::move(outcomes)});
  co_await std::move(sending);
}

// Looks for free slots for the edited event's length. The result is empty for an all-day event and
// while no attendee's calendar is readable.
std::vector<ParticipantAvailabilitySuggestion> suggestionsFor(const EventEditorFeature::State& state, const Event& edited) {
  if (edited.isAllDay) return {};
  std::vector<ParticipantAvailabilityParticipant> participants;
  for (const auto& [email, entry] : state.participantAvailabilityByEmail) {
    // Visibility is not asked about: an attendee hidden in the overlay still counts when free
    // slots are sought.
    if (entry.accessStatus == Access::available) {
      participants.push_back({.email = email, .busyEvents = entry.busyEvents,
                              .workingLocationEvents = entry.workingLocationEvents});
    }
  }
  if (participants.empty()) return {};
  const ParticipantAvailabilitySettings settings;
  const Platform::Calendar calendar = Platform::Calendar::current();
  const Platform::Date instant = now();
  const Platform::DateInterval window = ParticipantAvailabilityFetchWindow::horizon(instant, calendar, settings);
  // The user's own events count only if their calendar is visible; those in a hidden calendar do
  // not block a slot.
  std::unordered_set<std::string> visibleCalendars;
  for (const ZelCore::UserCalendar& userCalendar : state.allCalendars.value()) {
    if (userCalendar.isVisible) visibleCalendars.insert(userCalendar.id);
  }
  std::vector<Event> own;
  const Platform::Date windowEnd = window.end();
  for (const Event& event : state.allEvents.value()) {
    // Keeps events that overlap the window, not those that merely touch it. For a window from
    // 09:00 to 17:00, an event from 08:00 to 09:00 is left out and one from 08:30 to 09:30 is
    // kept.
    if (event.endDate > window.start && event.startDate < windowEnd && visibleCalendars.contains(event.calendarID)) {
      own.push_back(event);
    }
  }
  // An end before the start would give a negative length; it is taken as zero.
  const double duration = std::max(0.0, edited.endDate.timeIntervalSince(edited.startDate));
  return ParticipantAvailabilitySuggestion::findFreeSlots(edited.startDate, window, own, participants, edited.eventID,
                                                          duration, instant, calendar, settings);
}

// Follows the order of the attendee list and leaves out the user, attendees without an address,
// and those whose calendar is unreadable or hidden.
std::vector<PlannerAvailabilityOverlayParticipant> overlayParticipantsFor(const EventEditorFeature::State& state,
                                                                          const Event& edited) {
  std::vector<PlannerAvailabilityOverlayParticipant> out;
  // The colours the attendee rows show beside the names.
  const auto colours = AttendeesList::dotColours(edited.attendees, state.participantAvailabilityByEmail);
  for (const Participant& attendee : edited.attendees) {
    if (attendee.isSelf()) continue;
    // The availability entries and the colours are both looked up by the normalized address, so
    // the raw one must not be used here.
    std::string email = attendee.normalizedEmail();
    if (email.empty()) continue;
    const auto found = state.participantAvailabilityByEmail.find(email);
    if (found == state.participantAvailabilityByEmail.end() || found->second.accessStatus != Access::available ||
        found->second.visibility != Visibility::shown) {
      continue;
    }
    std::string name = Platform::Text::trimmingWhitespaceAndNewlines(attendee.displayName());
    const auto dealt = colours.find(email);
    // An address that was dealt no colour gets one derived from the address itself. This must
    // happen before the push below, which moves the address away.
    std::string colorHex =
        dealt != colours.end() ? dealt->second : PlannerAvailabilityOverlayParticipant::colorHexFor(email);
    // A name that is blank after trimming is replaced by the attendee's address as written, not by
    // the normalized key.
    out.push_back({.email = std::move(email), .displayName = name.empty() ? attendee.email() : std::move(name),
                   .colorHex = std::move(colorHex), .events = found->second.busyEvents});
  }
  return out;
}

}  // namespace

// Starts one read per address and gathers the outcomes as they finish. Failed reads are included
// as outcomes, so the caller can settle those attendees too.
Platform::Async<std::vector<ParticipantCalendarFetchOutcome>> EventEditorFeature::fetchParticipantAvailabilityBatch(
    std::vector<std::string> needed, std::string accountEmail, ParticipantAvailabilityFetchWindow window,
    std::string editedEventID) {
  std::vector<ParticipantCalendarFetchOutcome> outcomes;
  {
    Platform::TaskGroup<ParticipantCalendarFetchOutcome> group;
    for (const std::string& email : needed) group.add(fetchOne(accountEmail, email, window, editedEventID));
    for (;;) {
      auto next = group.next();
      std::optional<ParticipantCalendarFetchOutcome> outcome = co_await std::move(next);
      // An empty result from the group means that no read is left.
      if (!outcome) break;
      outcomes.push_back(std::move(*outcome));
    }
  }
  // Reads finish in any order; sorting by address makes the result independent of it. Answers
  // arriving as c, a, b are returned as a, b, c.
  std::stable_sort(outcomes.begin(), outcomes.end(), [](const auto& a, const auto& b) { return keyOf(a) < keyOf(b); });
  co_return outcomes;
}

// Makes the entries match the attendees. Blank addresses get no entry, and two attendees with the
// same normalized address share one.
void EventEditorFeature::syncParticipantAvailabilityStates(State& state, const std::vector<Participant>& attendees) {
  std::set<std::string> emails;
  for (const Participant& attendee : attendees) {
    if (std::string email = attendee.normalizedEmail(); !email.empty()) emails.insert(std::move(email));
  }
  auto& entries = state.participantAvailabilityByEmail;
  // Whoever left the list loses their events and visibility, and starts from a default entry if
  // added again.
  std::erase_if(entries, [&](const auto& entry) { return !emails.contains(entry.first); });
  // An existing entry is left untouched by try_emplace, so repeated syncs keep what was already
  // fetched.
  for (const std::string& email : emails) entries.try_emplace(email);
}

// Changes nothing in the state; the list is returned for the caller to store.
std::vector<ParticipantAvailabilitySuggestion> EventEditorFeature::refreshAvailabilitySuggestions(const State& state) {
  return suggestionsFor(state, state.editedEvent());
}

std::vector<PlannerAvailabilityOverlayParticipant> EventEditorFeature::availabilityOverlayParticipants(const State& state) {
  return overlayParticipantsFor(state, state.editedEvent());
}

void EventEditorFeature::applyEditorOverlayEntry(PlannerAvailabilityOverlayState& overlay, const State& state,
                                                 std::vector<PlannerAvailabilityOverlayParticipant> participants) {
  PlannerAvailabilityOverlayEntry entry{.ownerEventID = state.id,
                                        .interactionMode = PlannerOverlayInteractionMode::inspection,
                                        .participants = std::move(participants)};
  if (overlay.eventEditor == entry) return;
  overlay.setEntry(std::move(entry), PlannerAvailabilityOverlaySource::eventEditor);
}

void EventEditorFeature::clearEditorOverlayEntry(PlannerAvailabilityOverlayState& overlay) {
  overlay.clearEntry(PlannerAvailabilityOverlaySource::eventEditor);
}

// Brings the suggestions and the overlay slot in line with the entries, the edited event and the
// editor's stage. To be called after a change to any of these. It starts no reads.
void EventEditorFeature::refreshAvailabilityPresentation(State& state) {
  const Event edited = state.editedEvent();
  // Comes first because both the suggestions and the overlay are built from the entries.
  syncParticipantAvailabilityStates(state, edited.attendees);
  if (showsAvailability(state, edited)) {
    state.participantAvailabilitySuggestions = suggestionsFor(state, edited);
    auto participants = overlayParticipantsFor(state, edited);
    // The grids are not woken for nothing: an equal slot is not written.
    const auto current = state.plannerAvailabilityOverlay.value().eventEditor;
    // The owner is compared as well: the same people under another event still need a new entry.
    if (current && current->ownerEventID == state.id &&
        current->interactionMode == PlannerOverlayInteractionMode::inspection && current->participants == participants) {
      return;
    }
    state.plannerAvailabilityOverlay.withLock([&](PlannerAvailabilityOverlayState& overlay) {
      applyEditorOverlayEntry(overlay, state, std::move(participants));
    });
    return;
  }
  // Outside the attendee list the entries stay, so calendars already read can be drawn again on
  // return without a new read.
  state.participantAvailabilitySuggestions.clear();
  if (!state.plannerAvailabilityOverlay.value().eventEditor) return;
  state.plannerAvailabilityOverlay.withLock(
      [](PlannerAvailabilityOverlayState& overlay) { clearEditorOverlayEntry(overlay); });
}

ParticipantAvailabilityFetchWindow EventEditorFeature::participantFetchWindow(const State& state) {
  return ParticipantAvailabilityFetchWindow::forDisplayRange(state.displayStartDate.value(), state.displayEndDate.value(),
                                                             now(), Platform::Calendar::current());
}

// Picks the addresses to read for this window. It looks at existing entries alone, so the
// attendees must be synced beforehand.
std::vector<std::string> EventEditorFeature::participantsNeedingAvailability(const State& state,
                                                                             const ParticipantAvailabilityFetchWindow& window) {
  std::vector<std::string> out;
  for (const auto& [email, entry] : state.participantAvailabilityByEmail) {
    switch (entry.accessStatus) {
      case Access::unknown:
      // A refresh cancelled midway leaves its attendees probing with no answer to come, so they
      // are asked for again.
      case Access::probing:
        out.push_back(email);
        break;
      // Not tried again while the entry stays in this state.
      case Access::unavailable:
        break;
      case Access::available: {
        const auto& last = entry.lastFetchedWindow;
        // The last read must enclose the whole new window. After a read of 1 to 31 May, 10 to 20
        // May is covered, but 25 May to 5 June is not and is read in full.
        const bool covered = last && last->fetchRange.start <= window.fetchRange.start &&
                             last->fetchRange.end() >= window.fetchRange.end();
        if (!covered) out.push_back(email);
        break;
      }
    }
  }
  return out;
}

// Creates the entry if there is none yet. A sync that runs before the attendee is part of the
// edited event drops it again.
void EventEditorFeature::showAvailabilityOfNewAttendee(State& state, const std::string& normalizedEmail) {
  if (normalizedEmail.empty()) return;
  state.participantAvailabilityByEmail[normalizedEmail].visibility = Visibility::shown;
}

EventEditorFeature::Effect EventEditorFeature::reduceAvailability(State& state, const Action& action) const {
  return std::visit(
      Platform::overloaded{
          [&](const PlannerDisplayRangeChanged&) -> Effect {
            const Event edited = state.editedEvent();
            // Uses the same ID as the pause and the read below, so leaving the attendee list stops
            // either of them.
            if (!showsAvailability(state, edited)) return Effect::cancel(CancelID::participantAvailabilityRefresh);
            syncParticipantAvailabilityStates(state, edited.attendees);
            if (participantsNeedingAvailability(state, participantFetchWindow(state)).empty()) return {};
            return Effect::send(RefreshParticipantAvailability{})
                .debounce(CancelID::participantAvailabilityRefresh, availabilityPause);
          },
          [&](const RefreshParticipantAvailability&) -> Effect {
            const Event edited = state.editedEvent();
            const auto account = accountEmail(edited);
            if (state.editorStage != EventEditorState::attendeeList || !account) {
              refreshAvailabilityPresentation(state);
              return {};
            }
            syncParticipantAvailabilityStates(state, edited.attendees);
            // Computed now rather than carried by the action, since the planner may have moved on
            // during the pause.
            const ParticipantAvailabilityFetchWindow window = participantFetchWindow(state);
            std::vector<std::string> needed = participantsNeedingAvailability(state, window);
            bool probing = false;
            for (const std::string& email : needed) {
              auto& entry = state.participantAvailabilityByEmail[email];
              // Attendees already available keep their status while they are read again, so their
              // events stay on the planner meanwhile.
              if (entry.accessStatus == Access::unknown) {
                entry.accessStatus = Access::probing;
                probing = true;
              }
            }
            if (probing) refreshAvailabilityPresentation(state);
            if (needed.empty()) return {};
            return Effect::run(sendAvailability, std::move(needed), *account, window, edited.eventID)
                .cancellable(CancelID::participantAvailabilityRefresh, true);
          },
          [&](const ParticipantAvailabilityBatchResponse& response) -> Effect {
            auto& entries = state.participantAvailabilityByEmail;
            for (const ParticipantCalendarFetchOutcome& outcome : response.outcomes) {
              // An attendee removed while the read was running gets an entry again here; the sync
              // within the refresh below drops it.
              ParticipantCalendarAvailabilityState& entry = entries[keyOf(outcome)];
              if (const auto* payload = std::get_if<ParticipantCalendarFetchPayload>(&outcome.value)) {
                // Visibility is left alone, so a person the user has hidden stays hidden when new
                // events arrive.
                entry.accessStatus = Access::available;
                entry.busyEvents = payload->busyEvents;
                entry.workingLocationEvents = payload->workingLocationEvents;
                entry.lastFetchedWindow = payload->window;
              } else if (entry.accessStatus != Access::available) {
                // Reached only if no earlier read succeeded. Otherwise a failure changes nothing:
                // the old events stay, and so does the old window, which lets a later refresh ask
                // again.
                entry.accessStatus = Access::unavailable;
                entry.visibility = Visibility::hidden;
                entry.busyEvents.clear();
                entry.workingLocationEvents.clear();
              }
            }
            refreshAvailabilityPresentation(state);
            return {};
          },
          [&](const ToggleParticipantCalendarVisibility& toggle) -> Effect {
            const auto found = state.participantAvailabilityByEmail.find(toggle.participant.normalizedEmail());
            // Without a readable calendar there is nothing to show or hide, so the toggle is
            // ignored.
            if (found == state.participantAvailabilityByEmail.end() || found->second.accessStatus != Access::available) {
              return {};
            }
            found->second.visibility =
                found->second.visibility == Visibility::shown ? Visibility::hidden : Visibility::shown;
            refreshAvailabilityPresentation(state);
            return {};
          },
          [&](const AttendeeSuggestionSelected& selected) -> Effect {
            updateEditedEvent(state, [&](Event& event) {
              event.startDate = selected.suggestion.startDate;
              event.endDate = selected.suggestion.endDate;
            });
            // Runs after the new dates are set, because the free slots are sought from the edited
            // event's start and for its length.
            refreshAvailabilityPresentation(state);
            return Effect::send(UpdateEventFields{});
          },
          [](const auto&) -> Effect { return {}; },
      },
      action);
}

}  // namespace Vorna
