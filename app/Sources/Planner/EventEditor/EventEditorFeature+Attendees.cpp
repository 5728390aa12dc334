// The attendees of a Google event: people search in the event's own account, adding and removing
// guests, the user's own reply, reconnecting the account for the search, and names and pictures
// from the shared profile cache and the People API.

#include <chrono>

#include "app/Sources/Data/GoogleAccountManager/GoogleAccountManager.hpp"
#include "app/Sources/Data/GooglePeopleControl/GooglePeopleControl.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Planner/EventEditor/AttendeesList.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorFeature.hpp"
#include "app/Sources/Planner/Meeting/MeetingSearchErrorKind.hpp"
#include "app/Sources/Planner/Meeting/PeopleSearch.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Dependencies/DependencyKey.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/EffectRun.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

using ZelCore::Event;
using ZelCore::Participant;
namespace Text = Platform::Text;

namespace {

using F = EventEditorFeature;
using Effect = F::Effect;
using Send = Platform::Send<F::Action>;

// Typing restarts this pause. Letters typed at 0, 50 and 100 ms lead to one search, at about 220
// ms.
constexpr auto searchPause = std::chrono::milliseconds(120);
// The limit handed to the merge each time fetched profiles are added to the shared cache.
constexpr std::size_t profileCacheLimit = 1000;

Platform::Logger logger() { return Platform::Logger("EventEditorFeature"); }

// Takes its arguments by value because the coroutine outlives the call that starts it. If the
// fetch throws, the send is never reached and no response action follows.
Platform::Async<void> lookUpProfiles(Send send, std::string accountEmail, std::vector<std::string> emails) {
  auto fetching = Platform::Dependency<GooglePeopleControlProvider>{}()->fetchPeopleProfiles(accountEmail, std::move(emails));
  std::map<std::string, GooglePersonSuggestion> profiles = co_await std::move(fetching);
  auto sending = send(F::AttendeeAvatarsResponse{std::move(profiles)});
  co_await std::move(sending);
}

// Signs in again and never removes the stored account first: signing in replaces the entry of the
// same address, and a cancelled sign-in must not cost the user the account and its calendars.
Platform::Async<void> reconnect(Send send) {
  // Both the normal path and the catch fill this one result, and the send stays outside the try.
  // An error thrown while sending is thus not mistaken for a failed sign-in.
  std::optional<Platform::TaskResult<GoogleAccount>> result;
  try {
    auto signingIn = Platform::Dependency<GoogleAccountManagerKey>{}()->authenticateNewAccount();
    result.emplace(co_await std::move(signingIn));
  } catch (...) {
    // Cancellation is passed on rather than reported, so it does not bring up the sign-in error
    // warning.
    if (Platform::isCancellation(std::current_exception())) throw;
    result.emplace(std::unexpected(Platform::Failure::current()));
  }
  auto sending = send(F::ReconnectGoogleForPeopleResponse{std::move(*result)});
  co_await std::move(sending);
}

// Leaves isSearchingAttendees alone and cancels nothing; a caller that wants to stop a search has
// to do both itself, as ClearAttendeeSearch does.
void resetSearch(F::State& state) {
  state.attendeeSearchText.clear();
  state.attendeeSuggestions.clear();
  state.attendeeSearchError.reset();
}

// A guest change has a copy to go to: the series copy, the draft, or the stored event.
bool hasEditTarget(const F::State& state) {
  return state.hasPendingRecurringEdit() || state.isEditingDraft() || state.storedEvent().has_value();
}

// Names and pictures filled in from the cache are for display: they go into the draft, or into
// the stored event while nothing is being edited, never into a working copy, where they would
// show as an unsaved change.
void writeEnrichedAttendees(F::State& state, const F::Profiles& profiles) {
  // Covers both kinds of working copy, the series one and the single-event one. Past this check
  // only the draft or the stored event can be written.
  if (state.hasPendingRecurringEdit() || state.hasPendingEventEdit()) return;
  if (state.isEditingDraft()) {
    const F::Change enrich = [&](Event& event) {
      event.attendees = AttendeesList::normalizedParticipants(event.attendees, profiles);
    };
    // The draft is changed under its lock through updateDraftIfEdited, which also gets the state,
    // instead of being written directly.
    state.draftEvent.withLock([&](std::optional<Event>& draft) { F::updateDraftIfEdited(draft, state, enrich); });
    return;
  }
  const auto stored = state.storedEvent();
  if (!stored) return;
  std::vector<Participant> enriched = AttendeesList::normalizedParticipants(stored->attendees, profiles);
  // Without a difference the shared events are not touched at all.
  if (enriched == stored->attendees) return;
  state.allEvents.withLock([&](Platform::IdentifiedArray<Event>& events) {
    // The event is looked up again under the lock, since it may have gone since it was read above;
    // in that case nothing is written.
    if (Event* event = events.findMutable(state.id)) event->attendees = std::move(enriched);
  });
}

}  // namespace

// Handles the attendee actions and returns an empty effect for any other. State is changed here
// directly, while network work runs in effects that come back as response actions. Most branches
// first check that the event has an account and leave the state as it is, or clear the search,
// when it has none. Each branch reads editedEvent() anew, so a response works on the event as it
// is when it arrives, not as it was when the request left.
EventEditorFeature::Effect EventEditorFeature::reduceAttendees(State& state, const Action& action) const {
  return std::visit(
      Platform::overloaded{
          // --- search
          [&](const AttendeeSearchTextChanged& changed) -> Effect {
            state.attendeeSearchText = changed.text;
            state.attendeeSearchError.reset();
            // Text made of blanks alone counts as empty. Suggestions go at once and the cancel
            // stops a search that is still waiting or running, so late results do not fill the
            // cleared list.
            if (Text::trimmingWhitespaceAndNewlines(changed.text).empty()) {
              state.isSearchingAttendees = false;
              state.attendeeSuggestions.clear();
              return Effect::cancel(CancelID::attendeeSearch);
            }
            // Without an account there is nobody to search as, so the old suggestions are dropped
            // and no search is planned.
            if (!accountEmail(state.editedEvent())) {
              state.attendeeSuggestions.clear();
              state.isSearchingAttendees = false;
              return {};
            }
            // The pause uses the same ID as the search itself, so one cancel reaches either of
            // them.
            return Effect::send(PerformAttendeeSearch{}).debounce(CancelID::attendeeSearch, searchPause);
          },
          [&](const PerformAttendeeSearch&) -> Effect {
            // Text and account are checked again, because both may have changed during the pause,
            // and because the reconnect response sends this action without any pause.
            const std::string query = Text::trimmingWhitespaceAndNewlines(state.attendeeSearchText);
            const auto account = accountEmail(state.editedEvent());
            if (query.empty() || !account) {
              state.attendeeSuggestions.clear();
              state.isSearchingAttendees = false;
              return {};
            }
            state.isSearchingAttendees = true;
            return Effect::run(PeopleSearch::run<F::AttendeeSearchResponse, F::Action>, *account, query).cancellable(CancelID::attendeeSearch, true);
          },
          [&](const AttendeeSearchResponse& response) -> Effect {
            state.isSearchingAttendees = false;
            if (!response.result) {
              // Only needsReconnect clears the suggestions. After any other failure the earlier
              // ones stay on show beside the error.
              const AttendeeSearchError kind = meetingSearchErrorKind(response.result.error());
              state.attendeeSearchError = kind;
              if (kind == AttendeeSearchError::needsReconnect) state.attendeeSuggestions.clear();
              return {};
            }
            state.attendeeSearchError.reset();
            // Guests are collected now, not when the search began, so someone added while it ran
            // is no longer suggested. The addresses are normalised, so a difference in spelling
            // that normalising removes does not let a guest through.
            std::set<std::string> existing;
            for (const Participant& attendee : state.editedEvent().attendees) existing.insert(attendee.normalizedEmail());
            state.attendeeSuggestions = GooglePersonSuggestion::withTypedEmailFallback(
                suggestionsExcludingEmails(*response.result, existing), state.attendeeSearchText, existing);
            return {};
          },
          [&](const ClearAttendeeSearch&) -> Effect {
            // Stops the search as well as clearing it; the flag must be reset here because a
            // cancelled search sends no response to do it.
            resetSearch(state);
            state.isSearchingAttendees = false;
            return Effect::cancel(CancelID::attendeeSearch);
          },
          // --- guests
          [&](const AttendeeSelected& selected) -> Effect {
            // All the checks come before any change. Choosing someone already on the list, or
            // choosing with no copy to edit, leaves both the guests and the search text as they
            // were.
            const Event edited = state.editedEvent();
            if (!accountEmail(edited)) return {};
            const std::string email = ZelCore::normalizedEmail(selected.person.email);
            if (containsAttendeeEmail(edited.attendees, email)) return {};
            if (!hasEditTarget(state)) return {};
            std::vector<Participant> attendees = edited.attendees;
            // A new guest starts with no reply given. The address is stored as the suggestion had
            // it; the normalised form serves for comparing and for the availability lookup.
            attendees.emplace_back(selected.person.photoURL, std::nullopt, selected.person.displayName,
                                   selected.person.email, false, ZelCore::ResponseStatus::needsAction);
            setEditedAttendees(state, ensuringOwnEntry(std::move(attendees), edited));
            resetSearch(state);
            // The order matters: the guest is in the list before the availability is set up and
            // the presentation is worked out from it. The refresh sent last then asks for the
            // actual availability.
            showAvailabilityOfNewAttendee(state, email);
            refreshAvailabilityPresentation(state);
            return Effect::send(RefreshParticipantAvailability{});
          },
          [&](const AttendeeRemoved& removed) -> Effect {
            // The user's own entry cannot be removed this way.
            if (removed.participant.isSelf()) return {};
            const Event edited = state.editedEvent();
            if (!accountEmail(edited)) return {};
            const std::string email = removed.participant.normalizedEmail();
            std::vector<Participant> remaining = participantsExcludingEmail(edited.attendees, email);
            // An unchanged count means nobody had this address, so there is nothing to store.
            if (remaining.size() == edited.attendees.size()) return {};
            if (!hasEditTarget(state)) return {};
            setEditedAttendees(state, ensuringOwnEntry(std::move(remaining), edited));
            resetSearch(state);
            // Availability is kept by normalised e-mail, so it is erased with the same form used
            // to remove the guest. Nothing has to be asked for again, and no effect follows.
            state.participantAvailabilityByEmail.erase(email);
            refreshAvailabilityPresentation(state);
            return {};
          },
          [&](const UpdateResponseStatus& update) -> Effect {
            const Event edited = state.editedEvent();
            // Local calendars keep no replies: nothing to change there.
            if (!edited.source.isGoogle()) return {};
            // A missing own entry is reported and not added, since there is no reply to change.
            if (!State::containsSelfAttendee(edited.attendees)) {
              logger().error("Self attendee not found in event attendees.");
              WarningHelper::showWarning("Error updating response status.", std::nullopt, WarningType::error);
              return {};
            }
            // Sets the reply on each entry marked as the user, not just the first.
            // EventEditDiff::attendeeChange reads only the first own entry, so duplicates must
            // agree for the change to go out as a reply alone.
            updateEditedEvent(state, [&](Event& event) {
              for (Participant& attendee : event.attendees) {
                if (attendee.isSelf()) attendee.status = update.newStatus;
              }
            });
            return {};
          },
          [&](const PersistAttendeesResponse& response) -> Effect {
            // The running update is over whatever its result, so both marks are cleared before the
            // result is looked at.
            state.isAddingAttendee = false;
            state.pendingAttendeesUpdate.reset();
            if (!response.result) {
              logger().error("Error updating attendees: {}", Platform::priv(response.result.error().localizedDescription()));
              WarningHelper::showWarning("Error updating attendees.", std::nullopt, WarningType::error);
              return {};
            }
            // The call can finish without an error and still answer false. The user sees the same
            // warning, but there is no error to log.
            if (!*response.result) {
              WarningHelper::showWarning("Error updating attendees.", std::nullopt, WarningType::error);
              return {};
            }
            // The search is reset only after success, so a failed update leaves the typed text and
            // suggestions in place.
            resetSearch(state);
            return Effect::send(LoadAttendeeAvatars{});
          },
          // --- the account
          [&](const ReconnectGoogleForPeopleTapped&) -> Effect {
            // Checked before the flag is set, as the flag is cleared only by the response, and
            // without an account no sign-in would be started.
            if (!accountEmail(state.editedEvent())) return {};
            state.isReauthenticatingGoogle = true;
            state.attendeeSearchError.reset();
            return Effect::run(reconnect);
          },
          [&](const ReconnectGoogleForPeopleResponse& response) -> Effect {
            state.isReauthenticatingGoogle = false;
            // The typed text is kept on failure, so the user can try again without entering it
            // anew.
            if (!response.result) {
              state.attendeeSearchError = AttendeeSearchError::generic;
              logger().error("Error reauthenticating Google account: {}",
                             Platform::priv(response.result.error().localizedDescription()));
              WarningHelper::showWarning("Error reconnecting Google account.", std::nullopt, WarningType::error);
              return {};
            }
            state.attendeeSearchError.reset();
            // After signing in, a search that was typed earlier is run again at once; with no text
            // there is nothing to repeat.
            if (Text::trimmingWhitespaceAndNewlines(state.attendeeSearchText).empty()) return {};
            return Effect::send(PerformAttendeeSearch{});
          },
          // --- names and pictures
          [&](const LoadAttendeeAvatars&) -> Effect {
            const Event edited = state.editedEvent();
            const auto account = accountEmail(edited);
            if (!account) return {};
            // Attendees without an address cannot be looked up, so blank ones are left out before
            // deciding whether there is any work.
            const std::vector<std::string> emails = nonBlankStrings(State::attendeeEmails(edited.attendees));
            if (emails.empty()) return {};
            // Works in two steps: names and pictures already cached are filled in right away, then
            // only the addresses that still need a lookup are fetched. When the cache covers
            // everyone, no request is made.
            const Profiles cache = state.cachedPersonProfiles.value();
            writeEnrichedAttendees(state, cache);
            std::vector<std::string> lookup = emailsNeedingProfileLookup(emails, cache);
            if (lookup.empty()) return {};
            return Effect::run(lookUpProfiles, *account, std::move(lookup))
                .cancellable(CancelID::attendeeAvatarLookup, true);
          },
          [&](const AttendeeAvatarsResponse& response) -> Effect {
            const Platform::Date now = Platform::Dependency<Platform::DateKey>{}()();
            const Event edited = state.editedEvent();
            std::vector<CachedPersonProfile> incoming;
            // The attendees' own names and pictures enter the cache along with the fetched ones,
            // all stamped with the same time. Entries without an address are skipped, since the
            // cache could not match them to anyone.
            for (const Participant& attendee : edited.attendees) {
              if (attendee.normalizedEmail().empty()) continue;
              incoming.emplace_back(Text::trimmingWhitespaceAndNewlines(attendee.displayName()), attendee.email(),
                                    attendee.avatarURL(), now);
            }
            for (const auto& [key, person] : response.profiles) {
              incoming.emplace_back(Text::trimmingWhitespaceAndNewlines(person.displayName), person.email, person.photoURL,
                                    now);
            }
            // The merge runs under the lock, so a change made elsewhere to the shared cache is not
            // lost between reading and writing.
            state.cachedPersonProfiles.withLock(
                [&](Profiles& cache) { mergeCachedPersonProfiles(cache, incoming, profileCacheLimit); });
            // Has to follow the merge: it reads the cache again and so fills in the names that
            // have just arrived.
            writeEnrichedAttendees(state, state.cachedPersonProfiles.value());
            // Reads the edited event once more instead of using `edited`, which was copied before
            // the names and pictures were filled in.
            syncParticipantAvailabilityStates(state, state.editedEvent().attendees);
            refreshAvailabilityPresentation(state);
            return {};
          },
          [](const auto&) -> Effect { return {}; },
      },
      action);
}

}  // namespace Vorna
