#pragma once

#include <string>
#include <vector>

#include "app/Sources/Data/Models/EventListBox.hpp"
#include "app/Sources/Planner/Meeting/ParticipantAvailabilityFetchWindow.hpp"
#include "core/Sources/Models/Event.hpp"

namespace Vorna {

// What one successful read of a person's calendar brought back.
struct ParticipantCalendarFetchPayload {
  std::string normalizedEmail;
  ParticipantAvailabilityFetchWindow window;
  EventListBox busyEvents;
  EventListBox workingLocationEvents;

  bool operator==(const ParticipantCalendarFetchPayload&) const = default;
};

}  // namespace Vorna
