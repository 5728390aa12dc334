#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/Sources/Models/Participant.hpp"

namespace Vorna {

// A person found in the user's contacts: what the people search offers and the planner's meeting
// picker holds.
struct GooglePersonSuggestion {
  std::string displayName;            // the e-mail text when the contact has no usable name
  std::string email;                  // trimmed, letter case as given
  std::optional<std::string> photoURL;

  // The e-mail trimmed of white space and line breaks and in lower case: who the person is.
  std::string id() const;

  // The people as attendees (not the user, no comment, status needsAction). With an account
  // e-mail, the attendee of that address (compared normalised) is the user, who has accepted; the
  // user is added when none matches: as `organizer` when given, else by the address alone.
  static std::vector<ZelCore::Participant> asParticipants(const std::vector<GooglePersonSuggestion>& people,
                                                          const std::optional<std::string>& accountEmail,
                                                          const std::optional<ZelCore::Participant>& organizer);

  bool operator==(const GooglePersonSuggestion&) const = default;
};

}  // namespace Vorna
