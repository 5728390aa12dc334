#pragma once

#include "core/Sources/Models/Participant.hpp"
#include "core/Sources/Models/SharedOptional.hpp"

namespace ZelCore {

// An organizer or creator of an event, or none. Every occurrence of a series names the series'
// organizer, so copies share one immutable participant.
using SharedParticipant = SharedOptional<Participant>;

}  // namespace ZelCore
