#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Planner/Meeting/ParticipantAvailabilityParticipant.hpp"
#include "app/Sources/Planner/Meeting/ParticipantAvailabilitySettings.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/DateInterval.hpp"

namespace Vorna {

// A time at which a meeting fits into everybody's calendar.
struct ParticipantAvailabilitySuggestion {
  enum class Reason { worksForEveryone, withinWorkingHours };

  Platform::Date startDate;
  Platform::Date endDate;
  Reason reason = Reason::worksForEveryone;

  // "<start>-<end>" in seconds since 1970, each the shortest text that reads back to the same
  // number, with ".0" after a whole one: "1710061200.0-1710064800.0".
  std::string id() const;

  // The best free slots of `duration` seconds in `window`, on the `slotStepMinutes` grid counted
  // from the start of the first searched day: none starts before `now` (a meeting is not moved
  // into the past), none collides with the user's or a participant's busy events (working
  // locations never block; `excludedEventID` does not block its own slot), slots inside a
  // participant's timed working location first, then the nearest to `referenceStart`, then the
  // earliest. Empty without participants or without a positive duration.
  static std::vector<ParticipantAvailabilitySuggestion> findFreeSlots(
      Platform::Date referenceStart, const Platform::DateInterval& window, const std::vector<ZelCore::Event>& ownEvents,
      const std::vector<ParticipantAvailabilityParticipant>& participants,
      const std::optional<std::string>& excludedEventID, double duration, Platform::Date now,
      const Platform::Calendar& calendar, const ParticipantAvailabilitySettings& settings = {});

  bool operator==(const ParticipantAvailabilitySuggestion&) const = default;
};

}  // namespace Vorna
