#pragma once

// How every place that shows an event's attendees completes them from the cached person profiles:
// a participant without a usable name gets the cached one (or its e-mail), one without a picture
// the cached picture. The same length, order, e-mails, self flags and answers come back; only the
// display name and the avatar may change. Pure, for any thread.

#include <map>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/CachedPersonProfile.hpp"
#include "core/Sources/Models/Participant.hpp"

namespace Vorna::AttendeesList {

using Profiles = std::map<std::string, CachedPersonProfile>;

// Each participant through normalizedParticipant, in order; duplicates stay.
std::vector<ZelCore::Participant> normalizedParticipants(const std::vector<ZelCore::Participant>& participants,
                                                         const Profiles& profiles);

// Looked up by the trimmed, lower-cased e-mail (a blank one comes back unchanged). Without a
// profile, a blank name becomes the e-mail as stored. With one, the participant's own trimmed name
// wins unless it only repeats the e-mail (in any case); else the trimmed cached name; else the
// e-mail. The participant's own picture wins over the cached one.
ZelCore::Participant normalizedParticipant(const ZelCore::Participant& participant, const Profiles& profiles);

}  // namespace Vorna::AttendeesList
