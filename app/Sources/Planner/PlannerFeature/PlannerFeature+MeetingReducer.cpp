/*
 * Runs the meeting side of the planner: searching for people, selecting them, and resolving or
 * reconnecting the Google account used for both search and availability. Typing schedules a search
 * after a short pause; a search without a preferred account asks for one instead, and the answer
 * starts the search and the availability refresh again. Changes to the selection are written to
 * the shared context first, then the availability entries are reconciled, and the overlay is
 * rebuilt last because it reads both. Failures arrive as ordinary response actions, so the busy
 * flags are cleared on either result.
 */
#include <set>

#include "app/Sources/Data/GoogleAccountManager/GoogleAccountManager.hpp"
#include "app/Sources/Data/GooglePeopleControl/GooglePeopleControl.hpp"
#include "app/Sources/Data/GooglePeopleControl/MeetingParticipants.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Planner/Meeting/MeetingSearchErrorKind.hpp"
#include "app/Sources/Planner/Meeting/PeopleSearch.hpp"
#include "app/Sources/Planner/PlannerFeature/PlannerFeature.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Feature/EffectRun.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace {

using Effect = PlannerFeature::Effect;
using Send = Platform::Send<PlannerFeature::Action>;

constexpr std::string_view reconnectFailedTitle = "Error reconnecting Google account.";

// Text made only of spaces or line breaks counts as no query.
bool hasQuery(const PlannerFeature::State& state) {
  return !Platform::Text::trimmingWhitespaceAndNewlines(state.plannerMeetingSearchText).empty();
}

bool hasPeople(const PlannerFeature::State& state) { return !state.plannerMeetingContext.value().selectedPeople.empty(); }

// Addresses are normalized on both sides of each comparison, so two spellings that normalize alike
// count as one person.
std::set<std::string> selectedAddresses(const PlannerFeature::State& state) {
  std::set<std::string> addresses;
  for (const auto& person : state.plannerMeetingContext.value().selectedPeople) {
    addresses.insert(ZelCore::normalizedEmail(person.email));
  }
  return addresses;
}

// Picks the first account of the search order and passes no preference of its own, so the earlier
// choice does not influence the new one. An account list that cannot be loaded counts as empty,
// and if the order is empty too the response carries no address.
Platform::Async<void> resolvePreferredAccount(Send send, std::optional<std::string> defaultCalendarID,
                                              Platform::IdentifiedArray<ZelCore::UserCalendar> calendars) {
  std::vector<std::string> emails;
  try {
    auto loading = Platform::Dependency<GoogleAccountManagerKey>{}()->loadAccounts();
    for (const GoogleAccount& account : co_await std::move(loading)) emails.push_back(account.email);
  } catch (...) {
    emails.clear();
  }
  const std::vector<std::string> ordered = orderedSearchAccountEmails(defaultCalendarID, calendars, emails, std::nullopt);
  auto sending = send(PlannerFeature::PreferredPlannerGoogleAccountResponse{
      ordered.empty() ? std::nullopt : std::optional(ordered.front())});
  co_await std::move(sending);
}

// Signs in again without removing the stored account first: signing in replaces the entry of
// the same e-mail, and a cancelled or failed sign-in must not cost the user the account.
Platform::Async<void> reconnect(Send send) {
  // Filled on both paths: a thrown error becomes a failed result instead of leaving the coroutine,
  // because the response is what clears isReauthenticatingPlannerGoogle.
  std::optional<Platform::TaskResult<GoogleAccount>> result;
  try {
    auto signingIn = Platform::Dependency<GoogleAccountManagerKey>{}()->authenticateNewAccount();
    result.emplace(co_await std::move(signingIn));
  } catch (...) {
    result.emplace(std::unexpected(Platform::Failure::current()));
  }
  auto sending = send(PlannerFeature::ReconnectPlannerGoogleForPeopleResponse{std::move(*result)});
  co_await std::move(sending);
}

// Starts just the work that has something to act on; with neither a query nor people the effect is
// empty.
Effect sendBoth(bool search, bool refresh) {
  using F = PlannerFeature;
  if (search && refresh) {
    return Effect::merge(Effect::send(F::PerformPlannerMeetingSearch{}), Effect::send(F::RefreshPlannerMeetingAvailability{}));
  }
  if (search) return Effect::send(F::PerformPlannerMeetingSearch{});
  if (refresh) return Effect::send(F::RefreshPlannerMeetingAvailability{});
  return {};
}

}  // namespace

PlannerFeature::Effect PlannerFeature::reduceMeeting(State& state, const Action& action) const {
  return std::visit(
      Platform::overloaded{
          // --- search
          [&](const PlannerMeetingSearchTextChanged& changed) -> Effect {
            // The text is stored before hasQuery reads it. An earlier error is dropped at once, as
            // it belonged to the previous query.
            state.plannerMeetingSearchText = changed.text;
            state.plannerMeetingSearchError.reset();
            if (hasQuery(state)) {
              // Each keystroke within 120 ms restarts the wait, so a quickly typed word leads to
              // one search.
              return Effect::send(PerformPlannerMeetingSearch{}).debounce(CancelID::plannerMeetingSearch,
                                                                         std::chrono::milliseconds(120));
            }
            // Cancelling matters as much as clearing: a response to the old query could otherwise
            // fill the list again under an empty field.
            state.plannerMeetingSuggestions.clear();
            state.isSearchingPlannerPeople = false;
            return Effect::cancel(CancelID::plannerMeetingSearch);
          },
          [&](const PerformPlannerMeetingSearch&) -> Effect {
            // The query is read again here, since the text may have changed since the search was
            // requested.
            const std::string query = Platform::Text::trimmingWhitespaceAndNewlines(state.plannerMeetingSearchText);
            if (query.empty()) {
              state.plannerMeetingSuggestions.clear();
              state.isSearchingPlannerPeople = false;
              return {};
            }
            const auto account = state.plannerMeetingContext.value().preferredGoogleAccountEmail;
            // The search is not lost: once an account is resolved, the response handler sends it
            // again if there is still a query.
            if (!account) {
              state.isSearchingPlannerPeople = false;
              return Effect::send(ResolvePreferredPlannerGoogleAccount{});
            }
            state.isSearchingPlannerPeople = true;
            return Effect::run(PeopleSearch::run<PlannerFeature::PlannerMeetingSearchResponse, PlannerFeature::Action>, *account, query).cancellable(CancelID::plannerMeetingSearch, true);
          },
          [&](const PlannerMeetingSearchResponse& response) -> Effect {
            state.isSearchingPlannerPeople = false;
            if (!response.result) {
              const AttendeeSearchError kind = meetingSearchErrorKind(response.result.error());
              state.plannerMeetingSearchError = kind;
              // Other errors leave the previous suggestions in place; only a needed reconnection
              // empties the list.
              if (kind == AttendeeSearchError::needsReconnect) state.plannerMeetingSuggestions.clear();
              return {};
            }
            state.plannerMeetingSearchError.reset();
            // The selection is read when the response arrives, not when the search began, so a
            // person picked in between is left out. With results a and b and b already selected,
            // only a remains. The typed-address fallback gets the same set and the current text.
            const std::set<std::string> selected = selectedAddresses(state);
            std::vector<GooglePersonSuggestion> remaining;
            for (const GooglePersonSuggestion& suggestion : *response.result) {
              if (!selected.contains(ZelCore::normalizedEmail(suggestion.email))) remaining.push_back(suggestion);
            }
            state.plannerMeetingSuggestions =
                GooglePersonSuggestion::withTypedEmailFallback(std::move(remaining), state.plannerMeetingSearchText, selected);
            return {};
          },
          [&](const ResolvePreferredPlannerGoogleAccount&) -> Effect {
            return Effect::run(resolvePreferredAccount, state.defaultCalendarID.value(), state.allCalendars.value());
          },
          [&](const PreferredPlannerGoogleAccountResponse& response) -> Effect {
            // A response without an address is stored too and so erases the earlier preference.
            state.plannerMeetingContext.withLock(
                [&](PlannerMeetingContextState& context) { context.preferredGoogleAccountEmail = response.email; });
            // Stopping here also prevents a loop, because a search without an account would ask to
            // resolve one again.
            if (!response.email) return {};
            return sendBoth(hasQuery(state), hasPeople(state));
          },
          // --- selection
          [&](const PlannerMeetingPersonSelected& selected) -> Effect {
            const std::string address = ZelCore::normalizedEmail(selected.person.email);
            // Someone already selected changes nothing: the text and the suggestions stay as they
            // are.
            if (selectedAddresses(state).contains(address)) return {};
            state.plannerMeetingContext.withLock(
                [&](PlannerMeetingContextState& context) { context.selectedPeople.push_back(selected.person); });
            state.plannerMeetingSearchText.clear();
            state.plannerMeetingSuggestions.clear();
            state.plannerMeetingSearchError.reset();
            // The person must be in the context by now, or the reconciling below would remove the
            // entry this creates. Marking it as shown matters because fetched busy times reach the
            // overlay only from shown entries.
            showParticipantAvailability(state, address);
            reconcileParticipantAvailability(state);
            updateAvailabilityOverlay(state);
            return Effect::send(RefreshPlannerMeetingAvailability{});
          },
          [&](const PlannerMeetingPersonRemoved& removed) -> Effect {
            // The given address is compared with normalized ones, so it has to be normalized
            // already. Without a match the entries and the overlay are left alone.
            if (!removeSelectedPerson(state, removed.email)) return {};
            state.plannerParticipantAvailabilityByEmail.erase(removed.email);
            reconcileParticipantAvailability(state);
            updateAvailabilityOverlay(state);
            return {};
          },
          [&](const PlannerMeetingPeopleCleared&) -> Effect {
            // An empty list means that nothing was cleared. Otherwise reconciling drops all the
            // entries and the overlay loses its toolbar part.
            if (clearSelectedPeople(state).empty()) return {};
            reconcileParticipantAvailability(state);
            updateAvailabilityOverlay(state);
            return {};
          },
          // --- availability
          [&](const PlannerDisplayRangeChanged&) -> Effect { return scheduleMeetingAvailabilityRefresh(state); },
          [&](const RefreshPlannerMeetingAvailability&) -> Effect { return refreshMeetingAvailability(state); },
          [&](const PlannerAvailabilityResponse& response) -> Effect {
            applyAvailabilityResponse(state, response.outcomes);
            return {};
          },
          // --- account
          [&](const ReconnectPlannerGoogleForPeopleTapped&) -> Effect {
            // Reconnecting applies only when an account had been chosen before.
            if (!state.plannerMeetingContext.value().preferredGoogleAccountEmail) return {};
            state.isReauthenticatingPlannerGoogle = true;
            state.plannerMeetingSearchError.reset();
            return Effect::run(reconnect);
          },
          [&](const ReconnectPlannerGoogleForPeopleResponse& response) -> Effect {
            state.isReauthenticatingPlannerGoogle = false;
            // After signing in again, the search and the refresh are repeated for whatever query
            // and people are present. The preferred address is not changed by the result.
            if (response.result) {
              state.plannerMeetingSearchError.reset();
              return sendBoth(hasQuery(state), hasPeople(state));
            }
            // The user sees the same general error whatever the cause; the description itself goes
            // to the log.
            state.plannerMeetingSearchError = AttendeeSearchError::generic;
            WarningHelper::showWarning(reconnectFailedTitle, std::nullopt, WarningType::error);
            Platform::Logger("PlannerMeetings")
                .error("Planner Google reconnect failed: {}", Platform::priv(response.result.error().localizedDescription()));
            return {};
          },
          [](const auto&) -> Effect { return {}; },
      },
      action);
}

}  // namespace Vorna
