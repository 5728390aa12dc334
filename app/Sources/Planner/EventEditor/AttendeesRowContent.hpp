#pragma once

// What the editor's attendees row shows: the user's reply control only when the user is invited
// together with others, and the guests button's text ("Add Participants", or "1 guest",
// "2 guests" from one plural key). Pure.

#include <string>
#include <vector>

#include "core/Sources/Models/Participant.hpp"

namespace Vorna {

struct AttendeesRowContent {
  static bool showsReplyControl(const std::vector<ZelCore::Participant>& attendees, int otherAttendeeCount);
  static std::string guestsText(int otherAttendeeCount);
};

}  // namespace Vorna
