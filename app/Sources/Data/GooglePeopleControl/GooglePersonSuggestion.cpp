/*
 * Turns found people into attendees and supplies a suggestion when a search found nobody, leaving
 * the rules for typed addresses and the user's own entry to the functions of
 * MeetingParticipants.hpp.
 */
#include "app/Sources/Data/GooglePeopleControl/GooglePersonSuggestion.hpp"

#include "app/Sources/Data/GooglePeopleControl/MeetingParticipants.hpp"
#include "platform/Base/Text.hpp"

namespace Vorna {

std::string GooglePersonSuggestion::id() const { return Platform::Text::lowercased(Platform::Text::trimmingWhitespaceAndNewlines(email)); }

std::vector<ZelCore::Participant> GooglePersonSuggestion::asParticipants(
    const std::vector<GooglePersonSuggestion>& people, const std::optional<std::string>& selfEmail,
    const std::optional<ZelCore::Participant>& profile) {
  std::vector<ZelCore::Participant> participants;
  // One place more than there are people, since ensuringSelfParticipant may insert the user.
  participants.reserve(people.size() + 1);
  for (const auto& person : people) {
    participants.emplace_back(person.photoURL, std::nullopt, person.displayName, person.email, false,
                              ZelCore::ResponseStatus::needsAction);
  }
  if (!selfEmail) return participants;
  return ensuringSelfParticipant(std::move(participants), *selfEmail, profile);
}

std::vector<GooglePersonSuggestion> GooglePersonSuggestion::withTypedEmailFallback(
    std::vector<GooglePersonSuggestion> suggestions, std::string_view query, const std::set<std::string>& existingEmails) {
  if (!suggestions.empty()) return suggestions;
  const std::optional<std::string> typed = normalizedTypedEmail(query);
  // Only the typed side is normalised here, so existingEmails must hold normalised addresses for a
  // match. A query such as "ann", which names no address, also ends in an empty list.
  if (!typed || existingEmails.contains(*typed)) return {};
  return {GooglePersonSuggestion{*typed, *typed, std::nullopt}};
}

}  // namespace Vorna
