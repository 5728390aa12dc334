#pragma once

#include <string>
#include <vector>

#include "core/Sources/Models/Event.hpp"

namespace Vorna {

// Another person's events over a window, as the account can read them, for showing when they are
// free. `participantEmail` is the address exactly as the caller gave it.
struct GoogleParticipantCalendarAvailability {
  std::string participantEmail;
  std::vector<ZelCore::Event> events;

  bool operator==(const GoogleParticipantCalendarAvailability&) const = default;
};

}  // namespace Vorna
