#pragma once

// Which linked meeting the pre-meeting card shows at a moment, and the next moment that answer can
// change. A meeting's window opens a minute before its start and closes at the earlier of ten
// minutes after the start and its end. Pure; the overlay manager calls it on the main actor.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/Sources/Models/Event.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

struct MeetingOverlaySchedule {
  static constexpr double leadSeconds = 60;
  static constexpr double holdSeconds = 600;
  static constexpr double afterWindowSeconds = 1;

  struct Evaluation {
    std::optional<ZelCore::Event> candidate;
    std::optional<Platform::Date> nextWakeDate;
    bool operator==(const Evaluation&) const = default;
  };

  // The dismissed ids are dropped first; of the eligible rest, the meeting whose window holds now
  // with the earliest start (then the smallest id) is the candidate.
  static Evaluation evaluate(const std::vector<ZelCore::Event>& events, const std::set<std::string>& dismissed,
                             Platform::Date now);
  // A Google event, not all-day, with an http or https link, that the user has not declined (or
  // left without an answer).
  static bool isEligible(const ZelCore::Event& event);
  // When this eligible event can change the answer: its window's opening (when not past); for the
  // candidate also its start (when ahead) and a second after its window closes.
  static std::vector<Platform::Date> wakeDates(const ZelCore::Event& event, const std::optional<ZelCore::Event>& candidate,
                                               Platform::Date now);
  static Platform::Date windowEnd(const ZelCore::Event& event);
};

}  // namespace Vorna
