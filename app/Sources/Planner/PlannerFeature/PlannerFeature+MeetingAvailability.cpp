/*
 * Finds out when the people chosen for a meeting are busy and stores the answer per address in the
 * state. A refresh reconciles the entries, marks the new ones as probing and starts one coroutine,
 * which asks the user's Google accounts about every person concurrently and sends a single
 * response; applyAvailabilityResponse then writes it and rebuilds the overlay. People whose last
 * fetched window already covers the wanted one are not asked about again. The delayed refresh and
 * the running fetch share one cancel ID.
 */
#include <algorithm>

#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountManager.hpp"
#include "app/Sources/Data/GooglePeopleControl/MeetingParticipants.hpp"
#include "app/Sources/Planner/PlannerFeature/PlannerFeature.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyKey.hpp"
#include "platform/Feature/EffectRun.hpp"

namespace Vorna {

namespace {

using Send = Platform::Send<PlannerFeature::Action>;

// Both alternatives carry the address. The reference points into the outcome, so it must not be
// used after the outcome is moved or destroyed.
const std::string& keyOf(const ParticipantCalendarFetchOutcome& outcome) {
  if (const auto* payload = std::get_if<ParticipantCalendarFetchPayload>(&outcome.value)) return payload->normalizedEmail;
  return std::get<ParticipantCalendarFetchOutcome::Failure>(outcome.value).normalizedEmail;
}

// Reads every person's calendar at once (the Google request queue bounds the requests), then
// sends the outcomes sorted by address, unless the refresh was cancelled meanwhile.
Platform::Async<void> fetchAvailability(Send send, std::optional<std::string> defaultCalendarID,
                                        Platform::IdentifiedArray<ZelCore::UserCalendar> calendars,
                                        std::optional<std::string> preferredEmail, std::vector<std::string> participants,
                                        ParticipantAvailabilityFetchWindow window) {
  std::vector<std::string> accountEmails;
  try {
    auto loading = Platform::Dependency<GoogleAccountManagerKey>{}()->loadAccounts();
    for (const GoogleAccount& account : co_await std::move(loading)) accountEmails.push_back(account.email);
  } catch (...) {
    accountEmails.clear();  // an unreadable list: only the preferred account is tried
  }
  // The accounts are put in the order in which they will be tried. If that order is empty the
  // preferred account stands in, and without one each participant ends as a failure with no
  // request made.
  std::vector<std::string> ordered = orderedSearchAccountEmails(defaultCalendarID, calendars, accountEmails, preferredEmail);
  if (ordered.empty() && preferredEmail) ordered.push_back(*preferredEmail);

  std::vector<ParticipantCalendarFetchOutcome> outcomes;
  {
    Platform::TaskGroup<ParticipantCalendarFetchOutcome> group;
    for (const std::string& participant : participants) {
      // Each child takes its own copies of the address, the account list and the window, so none
      // of them shares data with this coroutine.
      group.add(PlannerFeature::fetchParticipantOutcome(participant, ordered, window));
    }
    // Outcomes come in the order they finish, and an empty optional says that the group has no
    // more.
    for (;;) {
      auto next = group.next();
      std::optional<ParticipantCalendarFetchOutcome> outcome = co_await std::move(next);
      if (!outcome) break;
      outcomes.push_back(std::move(*outcome));
    }
  }
  // Sorting makes the response independent of which request happened to finish first.
  std::stable_sort(outcomes.begin(), outcomes.end(),
                   [](const auto& a, const auto& b) { return keyOf(a) < keyOf(b); });
  auto sending = send(PlannerFeature::PlannerAvailabilityResponse{std::move(outcomes)});
  co_await std::move(sending);
}

}  // namespace

// Tries the accounts in turn and stops at the first that returns an event; the first empty answer
// is kept in reserve. If account A throws, B returns nothing and C returns two events, C's are
// used. If C throws as well, B's empty answer counts as a success, meaning a readable calendar
// with nothing in it. Only when no account could read the calendar is the outcome a failure.
Platform::Async<ParticipantCalendarFetchOutcome> PlannerFeature::fetchParticipantOutcome(
    std::string participantEmail, std::vector<std::string> accountEmails, ParticipantAvailabilityFetchWindow window) {
  const auto control = Platform::Dependency<GoogleCalendarControlKey>{}();
  std::optional<ParticipantCalendarFetchPayload> fallback;
  for (const std::string& account : accountEmails) {
    std::optional<GoogleParticipantCalendarAvailability> read;
    try {
      auto fetching = control->fetchParticipantAvailability(account, participantEmail, window.fetchRange);
      read = co_await std::move(fetching);
    } catch (...) {
      continue;  // this account cannot read the calendar: the next one may
    }
    // The address becomes the entry's key unchanged, so it must come in normalized;
    // fetchAvailability passes on keys of the state's own map.
    ParticipantCalendarFetchPayload payload{.normalizedEmail = participantEmail, .window = window,
                                            .busyEvents = {}, .workingLocationEvents = {}};
    // Working locations are kept apart because they say where a person is, not that the person is
    // busy. The events are moved out, so the read result is spent afterwards.
    for (ZelCore::Event& event : read->events) {
      (event.type == ZelCore::EventType::workingLocation ? payload.workingLocationEvents : payload.busyEvents)
          .push_back(std::move(event));
    }
    if (!payload.busyEvents.empty() || !payload.workingLocationEvents.empty()) {
      co_return ParticipantCalendarFetchOutcome::success(std::move(payload));
    }
    if (!fallback) fallback = std::move(payload);
  }
  if (fallback) co_return ParticipantCalendarFetchOutcome::success(std::move(*fallback));
  co_return ParticipantCalendarFetchOutcome::failure(participantEmail);
}

// Returns the addresses to fetch and moves unknown ones to probing. An available entry with too
// small a window is listed too, but keeps its status and events, so the overlay goes on showing
// them until the new ones arrive. Addresses already probing are listed again, which repeats a
// fetch that was cancelled before it answered.
std::vector<std::string> PlannerFeature::markParticipantsProbing(State& state,
                                                                 const ParticipantAvailabilityFetchWindow& window) {
  std::vector<std::string> listed = state.participantsNeedingAvailability(window);
  bool changed = false;
  for (const std::string& address : listed) {
    auto& entry = state.plannerParticipantAvailabilityByEmail[address];
    if (entry.accessStatus == ParticipantCalendarAccessStatus::unknown) {
      entry.accessStatus = ParticipantCalendarAccessStatus::probing;
      changed = true;
    }
  }
  if (changed) updateAvailabilityOverlay(state);
  return listed;
}

// A success replaces the entry's events and records the window they were read for, which later
// decides whether another fetch is needed. The entry's visibility is not touched.
void PlannerFeature::applyAvailabilityResponse(State& state, const std::vector<ParticipantCalendarFetchOutcome>& outcomes) {
  auto& entries = state.plannerParticipantAvailabilityByEmail;
  for (const ParticipantCalendarFetchOutcome& outcome : outcomes) {
    if (const auto* payload = std::get_if<ParticipantCalendarFetchPayload>(&outcome.value)) {
      ParticipantCalendarAvailabilityState& entry = entries[payload->normalizedEmail];
      entry.accessStatus = ParticipantCalendarAccessStatus::available;
      entry.busyEvents = payload->busyEvents;
      entry.workingLocationEvents = payload->workingLocationEvents;
      entry.lastFetchedWindow = payload->window;
      continue;
    }
    const std::string& address = keyOf(outcome);
    const auto found = entries.find(address);
    // A failed refetch does not discard what an earlier one delivered. The recorded window stays
    // as well, so the entry still counts as needing the larger one.
    if (found != entries.end() && found->second.accessStatus == ParticipantCalendarAccessStatus::available) continue;
    ParticipantCalendarAvailabilityState entry = found == entries.end() ? ParticipantCalendarAvailabilityState{} : found->second;
    // participantsNeedingAvailability skips unavailable entries, so later refreshes do not ask
    // about this address while the entry stands.
    entry.accessStatus = ParticipantCalendarAccessStatus::unavailable;
    entry.visibility = ParticipantCalendarVisibility::hidden;
    entry.busyEvents.clear();
    entry.workingLocationEvents.clear();
    entries.insert_or_assign(address, std::move(entry));
  }
  updateAvailabilityOverlay(state);
}

// Reconciling first gives newly selected people an entry and drops removed ones, so the check
// counts the right addresses. When all windows are covered no refresh is scheduled; otherwise
// range changes less than 350 ms apart end in one refresh.
PlannerFeature::Effect PlannerFeature::scheduleMeetingAvailabilityRefresh(State& state) {
  reconcileParticipantAvailability(state);
  if (state.participantsNeedingAvailability(state.availabilityFetchWindow()).empty()) return {};
  return Effect::send(RefreshPlannerMeetingAvailability{})
      .debounce(CancelID::plannerMeetingAvailabilityRefresh, std::chrono::milliseconds(350));
}

PlannerFeature::Effect PlannerFeature::refreshMeetingAvailability(State& state) {
  // With nobody selected there is nothing to fetch, but the overlay must still lose its toolbar
  // entry.
  if (state.plannerMeetingContext.value().selectedPeople.empty()) {
    updateAvailabilityOverlay(state);
    return {};
  }
  reconcileParticipantAvailability(state);
  // The window is computed once and used both to choose the participants and to fetch, so the two
  // cannot disagree. Reconciling has to come before, because markParticipantsProbing lists only
  // addresses that have an entry.
  const ParticipantAvailabilityFetchWindow window = state.availabilityFetchWindow();
  std::vector<std::string> participants = markParticipantsProbing(state, window);
  if (participants.empty()) return {};
  // Everything the fetch needs is read out of the state here, as the coroutine must not refer to
  // the state after the reducer returns.
  return Effect::run(fetchAvailability, state.defaultCalendarID.value(), state.allCalendars.value(),
                     state.plannerMeetingContext.value().preferredGoogleAccountEmail, std::move(participants), window)
      .cancellable(CancelID::plannerMeetingAvailabilityRefresh, true);
}

}  // namespace Vorna
