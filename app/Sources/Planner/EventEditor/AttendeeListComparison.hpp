#pragma once

// Two attendee lists compared as the editor's change tests compare them: each list in the order
// of ComparableAttendee::sortKey (ties kept in list order), then entry by entry as
// ComparableAttendee values. It reads the participants' own texts through views, so only the sort
// keys are copied.

#include <vector>

#include "core/Sources/Models/Participant.hpp"

namespace Vorna {

struct AttendeeListComparison {
  enum class Difference {
    none,            // equal, the user's own replies included
    ownRepliesOnly,  // equal once the user's own entries' replies are left out
    other,
  };

  static Difference compare(const std::vector<ZelCore::Participant>& a, const std::vector<ZelCore::Participant>& b);
};

}  // namespace Vorna
