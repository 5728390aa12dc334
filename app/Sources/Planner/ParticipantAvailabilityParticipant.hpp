#pragma once

#include <string>
#include <vector>

#include "core/Sources/Models/Event.hpp"

namespace Vorna {

// One other person as the free-slot search sees them: the normalised address, the events that
// make them busy and their working-location events.
struct ParticipantAvailabilityParticipant {
  std::string email;
  std::vector<ZelCore::Event> busyEvents;
  std::vector<ZelCore::Event> workingLocationEvents;

  bool operator==(const ParticipantAvailabilityParticipant&) const = default;
};

}  // namespace Vorna
