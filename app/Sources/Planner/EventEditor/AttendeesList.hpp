#pragma once

// The attendee section of the event editor as plain values: what the list is given (attendees,
// their calendar availability, suggested times, the people search) and everything it derives
// from that for its widget, AttendeesListView, which only reads these. Also how every place that
// shows an event's attendees completes them from the cached person profiles. Qt-free and pure.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/GooglePeopleControl/GooglePersonSuggestion.hpp"
#include "app/Sources/Data/Models/CachedPersonProfile.hpp"
#include "app/Sources/Planner/Meeting/AttendeeSearchError.hpp"
#include "app/Sources/Planner/Meeting/ParticipantAvailabilitySuggestion.hpp"
#include "app/Sources/Planner/Meeting/ParticipantCalendarAvailabilityState.hpp"
#include "core/Sources/Models/Participant.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

struct AttendeesList {
  using Profiles = std::map<std::string, CachedPersonProfile>;
  using Participant = ZelCore::Participant;

  std::vector<Participant> attendees;  // in display order
  std::map<std::string, ParticipantCalendarAvailabilityState> availabilityStatesByEmail;  // normalised e-mail
  std::vector<ParticipantAvailabilitySuggestion> availabilitySuggestions;
  bool allowsAddingAttendees = false;
  bool allowsRemovingAttendees = false;
  std::string searchText;
  std::vector<GooglePersonSuggestion> suggestions;
  bool isSearching = false;
  bool isAddingAttendee = false;
  bool isReauthenticating = false;
  std::optional<AttendeeSearchError> searchError;

  // What fills the area above the search field, first that holds.
  enum class Content { searchResults, empty, removableRows, plainRows };
  // What the search results show, by the error first.
  enum class Results { reconnect, error, suggestions, nothing, hint };
  // The trailing control of an attendee's row.
  enum class AvailabilityControl { none, progress, eyeShown, eyeHidden };

  // Adding is allowed and the trimmed query is not empty.
  bool showsSearchResults() const;
  // The suggestions matching the trimmed query, without the people already attending (e-mails
  // compared trimmed and lower-cased); order kept.
  std::vector<GooglePersonSuggestion> filteredSuggestions() const;
  // There are suggested times, and adding is not allowed or the trimmed query is empty.
  bool showsAvailabilitySuggestions() const;
  Content content() const;
  Results results() const;
  // The search row's spinner: a search, an addition or a reconnection is running.
  bool showsProgress() const;
  // The search row's clear button: the trimmed query is not empty.
  bool showsClearButton() const;
  // Suggestion rows and the Reconnect button take no press meanwhile.
  bool suggestionsEnabled() const { return !isAddingAttendee && !isReauthenticating; }
  // "Search for participants to add" while adding is allowed, else "No participants yet".
  const char* emptyStateKey() const;

  // The attendee's availability, looked up by normalised e-mail; unknown and hidden when absent.
  ParticipantCalendarAvailabilityState availabilityState(const Participant& attendee) const;
  // The status line's key: loading while probing, unavailable when unavailable; else none.
  std::optional<std::string> availabilityStatusKey(const Participant& attendee) const;
  // Nothing for the user's own row; a spinner while probing; the eye by visibility when available.
  AvailabilityControl availabilityControl(const Participant& attendee) const;
  // The colour dot's opacity when the attendee's calendar is available (1 shown, 0.35 hidden).
  std::optional<double> availabilityDotOpacity(const Participant& attendee) const;
  // The dot's colour: the one the attendee's busy times take in the grid (dotColours).
  std::string availabilityDotColorHex(const Participant& attendee) const;
  // The colours of the other attendees whose calendars could be read, by normalised e-mail, dealt
  // in list order so that no two share one while the palette lasts; the user's own row and the
  // others keep the colour of their address alone. The editor's overlay draws with the same.
  static std::map<std::string, std::string> dotColours(
      const std::vector<Participant>& attendees,
      const std::map<std::string, ParticipantCalendarAvailabilityState>& statesByEmail);

  // The trimmed name, or the e-mail as stored when that is blank.
  static std::string shownName(const std::string& displayName, const std::string& email);
  // The e-mail line: a non-empty e-mail that, lower-cased, is not the shown name lower-cased.
  static bool showsEmail(const std::string& displayName, const std::string& email);
  // "<day label> <HH:mm>-<HH:mm>": Today, Yesterday, a short weekday within a week, else "dd/MM".
  static std::string suggestionTimeText(const ParticipantAvailabilitySuggestion& suggestion, Platform::Date now,
                                        const Platform::Calendar& calendar);
  static const char* reasonKey(ParticipantAvailabilitySuggestion::Reason reason);

  // Each participant through normalizedParticipant, in order; duplicates stay.
  static std::vector<Participant> normalizedParticipants(const std::vector<Participant>& participants,
                                                         const Profiles& profiles);
  // Looked up by the trimmed, lower-cased e-mail (a blank one comes back unchanged). Without a
  // profile, a blank name becomes the e-mail as stored. With one, the participant's own trimmed name
  // wins unless it only repeats the e-mail (in any case); else the trimmed cached name; else the
  // e-mail. The participant's own picture wins over the cached one.
  static Participant normalizedParticipant(const Participant& participant, const Profiles& profiles);

  bool operator==(const AttendeesList&) const = default;
};

}  // namespace Vorna
