#pragma once

#include <string>
#include <vector>

#include "app/Sources/Data/Models/EventListBox.hpp"
#include "core/Sources/Models/Event.hpp"

namespace Vorna {

// One other person as the free-slot search sees them: the normalised address, the events that
// make them busy and their working-location events.
struct ParticipantAvailabilityParticipant {
  std::string email;
  EventListBox busyEvents;
  EventListBox workingLocationEvents;

  bool operator==(const ParticipantAvailabilityParticipant&) const = default;
};

}  // namespace Vorna
