/*
 * Decides what the attendee section shows, without drawing any of it. content() chooses between
 * search results, the empty state and the rows; results() then chooses what a search displays, and
 * the availability methods give a row its status line, control and dot. Answers are worked out
 * from the fields at the time of the call, so nothing needs refreshing when a field changes.
 * Normalized e-mail addresses join attendees, suggestions, availability states and cached
 * profiles, so look-ups must use that form.
 */
#include "app/Sources/Planner/EventEditor/AttendeesList.hpp"

#include <algorithm>
#include <set>

#include "app/Sources/Data/GooglePeopleControl/GooglePeopleControl.hpp"
#include "app/Sources/Data/Models/PlannerAvailabilityOverlayState.hpp"
#include "core/Sources/Utils/DateUtils.hpp"
#include "platform/Base/Text.hpp"

namespace Vorna {

namespace {

// A person whose busy times the grid does not show keeps a faint dot.
constexpr double hiddenDotOpacity = 0.35;

std::string trimmed(const std::string& text) { return Platform::Text::trimmingWhitespaceAndNewlines(text); }

}  // namespace

// A search text of blanks alone counts as no search, and without permission to add attendees the
// text is ignored.
bool AttendeesList::showsSearchResults() const { return allowsAddingAttendees && !trimmed(searchText).empty(); }

std::vector<GooglePersonSuggestion> AttendeesList::filteredSuggestions() const {
  std::set<std::string> attending;
  // Both sides are compared in normalized form, so a suggestion whose address is merely written
  // differently still counts as attending and is dropped.
  for (const Participant& attendee : attendees) attending.insert(attendee.normalizedEmail());
  auto matching = GooglePeopleControl::filterSuggestions(suggestions, trimmed(searchText));
  std::erase_if(matching, [&](const GooglePersonSuggestion& suggestion) {
    return attending.contains(ZelCore::normalizedEmail(suggestion.email));
  });
  return matching;
}

bool AttendeesList::showsAvailabilitySuggestions() const {
  // The bracket is the exact opposite of showsSearchResults(), so suggested times and search
  // results never appear together. Where adding is not allowed, leftover search text does not hide
  // the times.
  return !availabilitySuggestions.empty() && (!allowsAddingAttendees || trimmed(searchText).empty());
}

AttendeesList::Content AttendeesList::content() const {
  // Tested before the empty list: with no attendees yet and a text typed, the results must show
  // and not the empty state.
  if (showsSearchResults()) return Content::searchResults;
  if (attendees.empty()) return Content::empty;
  return allowsRemovingAttendees ? Content::removableRows : Content::plainRows;
}

AttendeesList::Results AttendeesList::results() const {
  // Errors come first, so matches left from before cannot cover them. After that matches win, even
  // while a search is still running. With no match, a running search shows nothing and a finished
  // one the hint, which also appears when the sole match already attends.
  if (searchError == AttendeeSearchError::needsReconnect) return Results::reconnect;
  if (searchError == AttendeeSearchError::generic) return Results::error;
  if (!filteredSuggestions().empty()) return Results::suggestions;
  return isSearching ? Results::nothing : Results::hint;
}

bool AttendeesList::showsProgress() const { return isSearching || isAddingAttendee || isReauthenticating; }

bool AttendeesList::showsClearButton() const { return !trimmed(searchText).empty(); }

const char* AttendeesList::emptyStateKey() const {
  return allowsAddingAttendees ? "Search for participants to add" : "No participants yet";
}

ParticipantCalendarAvailabilityState AttendeesList::availabilityState(const Participant& attendee) const {
  const auto found = availabilityStatesByEmail.find(attendee.normalizedEmail());
  // An attendee without an entry gets the default state, so callers need not tell a missing entry
  // from a present one.
  return found == availabilityStatesByEmail.end() ? ParticipantCalendarAvailabilityState{} : found->second;
}

std::optional<std::string> AttendeesList::availabilityStatusKey(const Participant& attendee) const {
  switch (availabilityState(attendee).accessStatus) {
    case ParticipantCalendarAccessStatus::probing: return "event_editor.participant_availability.loading";
    case ParticipantCalendarAccessStatus::unavailable: return "event_editor.participant_availability.unavailable";
    case ParticipantCalendarAccessStatus::unknown:
    case ParticipantCalendarAccessStatus::available: break;
  }
  return std::nullopt;
}

AttendeesList::AvailabilityControl AttendeesList::availabilityControl(const Participant& attendee) const {
  // Comes before the state is read, so the user's own entry has no spinner or eye even if a state
  // is stored for it.
  if (attendee.isSelf()) return AvailabilityControl::none;
  const auto state = availabilityState(attendee);
  switch (state.accessStatus) {
    case ParticipantCalendarAccessStatus::probing: return AvailabilityControl::progress;
    case ParticipantCalendarAccessStatus::available:
      // Any visibility other than `shown` gives the crossed-out eye; availabilityDotOpacity()
      // draws the same line, which keeps dot and eye in step.
      return state.visibility == ParticipantCalendarVisibility::shown ? AvailabilityControl::eyeShown
                                                                      : AvailabilityControl::eyeHidden;
    case ParticipantCalendarAccessStatus::unknown:
    case ParticipantCalendarAccessStatus::unavailable: break;
  }
  return AvailabilityControl::none;
}

std::optional<double> AttendeesList::availabilityDotOpacity(const Participant& attendee) const {
  const auto state = availabilityState(attendee);
  if (state.accessStatus != ParticipantCalendarAccessStatus::available) return std::nullopt;
  return state.visibility == ParticipantCalendarVisibility::shown ? 1.0 : hiddenDotOpacity;
}

std::string AttendeesList::availabilityDotColorHex(const Participant& attendee) const {
  const std::string email = attendee.normalizedEmail();
  // Works out the colours of the whole list to answer for one person, so asking for n rows repeats
  // that n times; dotColours() gives them all in one call.
  const auto colours = dotColours(attendees, availabilityStatesByEmail);
  const auto found = colours.find(email);
  // Reached for entries dotColours() leaves out: the user's own, and those without a known,
  // available calendar.
  return found != colours.end() ? found->second : PlannerAvailabilityOverlayParticipant::colorHexFor(email);
}

std::map<std::string, std::string> AttendeesList::dotColours(
    const std::vector<Participant>& attendees,
    const std::map<std::string, ParticipantCalendarAvailabilityState>& statesByEmail) {
  std::vector<std::string> addresses;
  for (const Participant& attendee : attendees) {
    if (attendee.isSelf()) continue;
    std::string email = attendee.normalizedEmail();
    const auto state = statesByEmail.find(email);
    if (email.empty() || state == statesByEmail.end() ||
        state->second.accessStatus != ParticipantCalendarAccessStatus::available) {
      continue;
    }
    addresses.push_back(std::move(email));
  }
  // The colours are matched to the addresses by position, so the result must be as long as
  // `addresses` and in the same order.
  const std::vector<std::string> colours = PlannerAvailabilityOverlayParticipant::colorHexesFor(addresses);
  std::map<std::string, std::string> out;
  // emplace() keeps the first entry, so an address listed twice takes the colour of its first
  // place.
  for (std::size_t i = 0; i < addresses.size(); ++i) out.emplace(addresses[i], colours[i]);
  return out;
}

std::string AttendeesList::shownName(const std::string& displayName, const std::string& email) {
  std::string name = trimmed(displayName);
  return name.empty() ? email : name;
}

bool AttendeesList::showsEmail(const std::string& displayName, const std::string& email) {
  // Compared in lower case with the name as shown, so an address that already stands in for the
  // name, or differs from it by capitals alone, is not repeated.
  return !email.empty() && Platform::Text::lowercased(email) != Platform::Text::lowercased(shownName(displayName, email));
}

std::string AttendeesList::suggestionTimeText(const ParticipantAvailabilitySuggestion& suggestion, Platform::Date now,
                                              const Platform::Calendar& calendar) {
  // The day label comes from the start alone: a time from 23:30 to 00:30 names the first day and
  // then both times.
  return ZelCore::relativeDayLabel(suggestion.startDate, now, calendar) + " " +
         ZelCore::timeString(suggestion.startDate, calendar) + "-" + ZelCore::timeString(suggestion.endDate, calendar);
}

const char* AttendeesList::reasonKey(ParticipantAvailabilitySuggestion::Reason reason) {
  return reason == ParticipantAvailabilitySuggestion::Reason::withinWorkingHours
             ? "event_editor.participant_availability.reason.within_working_hours"
             : "event_editor.participant_availability.reason.works_for_everyone";
}

std::vector<ZelCore::Participant> AttendeesList::normalizedParticipants(
    const std::vector<Participant>& participants, const Profiles& profiles) {
  std::vector<Participant> out;
  out.reserve(participants.size());
  for (const auto& participant : participants) out.push_back(normalizedParticipant(participant, profiles));
  return out;
}

ZelCore::Participant AttendeesList::normalizedParticipant(const Participant& participant, const Profiles& profiles) {
  namespace Text = Platform::Text;
  const std::string key = participant.normalizedEmail();
  // Without an address there is no key to look a profile up by, so the participant goes back
  // unchanged.
  if (key.empty()) return participant;
  const auto found = profiles.find(key);
  const std::string name = trimmed(participant.displayName());
  if (found == profiles.end()) {
    // The avatar is passed back as it was because the call sets both values; the blank name
    // becomes the address.
    if (name.empty()) return participant.withAvatarURLAndName(participant.avatarURL(), participant.email());
    return participant;
  }
  const CachedPersonProfile& profile = found->second;
  std::string displayName;
  // The name is chosen in order: the participant's own, the cached one, the address. An own name
  // that only repeats the address counts as missing. With the address as name and "Ann Lee"
  // cached, the result is "Ann Lee"; with a blank cached name it is the address.
  if (!name.empty() && Text::lowercased(name) != Text::lowercased(participant.email())) {
    displayName = name;
  } else if (std::string cached = trimmed(profile.displayName); !cached.empty()) {
    displayName = std::move(cached);
  } else {
    displayName = participant.email();
  }
  // The participant's own picture wins; the profile's fills the gap and may itself be absent.
  auto avatar = participant.avatarURL() ? participant.avatarURL() : profile.remoteAvatarURL;
  return participant.withAvatarURLAndName(std::move(avatar), std::move(displayName));
}

}  // namespace Vorna
