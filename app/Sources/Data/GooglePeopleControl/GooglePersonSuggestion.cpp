#include "app/Sources/Data/GooglePeopleControl/GooglePersonSuggestion.hpp"

#include "platform/Base/Text.hpp"

namespace Vorna {

std::string GooglePersonSuggestion::id() const { return Platform::Text::lowercased(Platform::Text::trimmingWhitespaceAndNewlines(email)); }

std::vector<ZelCore::Participant> GooglePersonSuggestion::asParticipants(
    const std::vector<GooglePersonSuggestion>& people, const std::optional<std::string>& accountEmail,
    const std::optional<ZelCore::Participant>& organizer) {
  const std::optional<std::string> user =
      accountEmail ? std::optional(ZelCore::normalizedEmail(*accountEmail)) : std::nullopt;
  std::vector<ZelCore::Participant> participants;
  bool userListed = false;
  for (const auto& person : people) {
    const bool isUser = user && ZelCore::normalizedEmail(person.email) == *user;
    userListed = userListed || isUser;
    participants.emplace_back(person.photoURL, std::nullopt, person.displayName, person.email, isUser,
                              isUser ? ZelCore::ResponseStatus::accepted : ZelCore::ResponseStatus::needsAction);
  }
  if (accountEmail && !userListed) {
    const std::string name = organizer ? organizer->displayName() : *accountEmail;
    const auto avatar = organizer ? organizer->avatarURL() : std::nullopt;
    participants.emplace_back(avatar, std::nullopt, name, *accountEmail, true, ZelCore::ResponseStatus::accepted);
  }
  return participants;
}

}  // namespace Vorna
