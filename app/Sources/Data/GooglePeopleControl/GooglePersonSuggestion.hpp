#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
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

  // The people as attendees (not the user, no comment, status needsAction). With the user's
  // e-mail, the attendee of that address (compared normalised) becomes the user's accepted entry
  // in place, or the user is put first (`ensuringSelfParticipant`); `profile` gives the user's
  // name and avatar.
  static std::vector<ZelCore::Participant> asParticipants(const std::vector<GooglePersonSuggestion>& people,
                                                          const std::optional<std::string>& selfEmail,
                                                          const std::optional<ZelCore::Participant>& profile);
  // A search's suggestions, or when it found nobody the typed address itself (unless it is one of
  // `existingEmails`, normalised), so a person outside the contacts can still be invited.
  static std::vector<GooglePersonSuggestion> withTypedEmailFallback(std::vector<GooglePersonSuggestion> suggestions,
                                                                    std::string_view query,
                                                                    const std::set<std::string>& existingEmails);

  bool operator==(const GooglePersonSuggestion&) const = default;
};

}  // namespace Vorna
