#pragma once

#include <optional>
#include <vector>

#include "app/Sources/Data/Models/EventListBox.hpp"
#include "app/Sources/Planner/Meeting/ParticipantAvailabilityFetchWindow.hpp"
#include "app/Sources/Planner/Meeting/ParticipantCalendarAccessStatus.hpp"
#include "app/Sources/Planner/Meeting/ParticipantCalendarVisibility.hpp"
#include "core/Sources/Models/Event.hpp"

namespace Vorna {

// What is known of one person's calendar for finding a meeting time. A person just added has
// nothing yet: unknown, hidden, no events, never fetched.
struct ParticipantCalendarAvailabilityState {
  ParticipantCalendarAccessStatus accessStatus = ParticipantCalendarAccessStatus::unknown;
  ParticipantCalendarVisibility visibility = ParticipantCalendarVisibility::hidden;
  EventListBox busyEvents;
  EventListBox workingLocationEvents;
  std::optional<ParticipantAvailabilityFetchWindow> lastFetchedWindow;

  bool operator==(const ParticipantCalendarAvailabilityState&) const = default;
};

}  // namespace Vorna
