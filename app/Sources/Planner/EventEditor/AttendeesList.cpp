#include "app/Sources/Planner/EventEditor/AttendeesList.hpp"

#include "platform/Base/Text.hpp"

namespace Vorna::AttendeesList {

std::vector<ZelCore::Participant> normalizedParticipants(const std::vector<ZelCore::Participant>& participants,
                                                         const Profiles& profiles) {
  std::vector<ZelCore::Participant> out;
  out.reserve(participants.size());
  for (const auto& participant : participants) out.push_back(normalizedParticipant(participant, profiles));
  return out;
}

ZelCore::Participant normalizedParticipant(const ZelCore::Participant& participant, const Profiles& profiles) {
  namespace Text = Platform::Text;
  const std::string key = participant.normalizedEmail();
  if (key.empty()) return participant;
  const auto found = profiles.find(key);
  const std::string name = Text::trimmingWhitespaceAndNewlines(participant.displayName());
  if (found == profiles.end()) {
    if (name.empty()) return participant.withAvatarURLAndName(participant.avatarURL(), participant.email());
    return participant;
  }
  const CachedPersonProfile& profile = found->second;
  std::string displayName;
  if (!name.empty() && Text::lowercased(name) != Text::lowercased(participant.email())) {
    displayName = name;
  } else if (std::string cached = Text::trimmingWhitespaceAndNewlines(profile.displayName); !cached.empty()) {
    displayName = std::move(cached);
  } else {
    displayName = participant.email();
  }
  auto avatar = participant.avatarURL() ? participant.avatarURL() : profile.remoteAvatarURL;
  return participant.withAvatarURLAndName(std::move(avatar), std::move(displayName));
}

}  // namespace Vorna::AttendeesList
