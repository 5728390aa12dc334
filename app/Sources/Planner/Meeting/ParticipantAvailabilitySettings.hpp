#pragma once

namespace Vorna {

// The constants of meeting planning: how far ahead people's calendars are read and free slots are
// looked for, the grid the slots lie on and how many are proposed.
struct ParticipantAvailabilitySettings {
  int horizonDays = 14;
  int slotStepMinutes = 15;
  int maximumSuggestions = 5;

  bool operator==(const ParticipantAvailabilitySettings&) const = default;
};

}  // namespace Vorna
