#include "app/Sources/Planner/EventEditor/AttendeesRowContent.hpp"

#include <algorithm>

#include "platform/Base/PluralFormat.hpp"
#include "platform/Base/StringCatalogue.hpp"

namespace Vorna {

bool AttendeesRowContent::showsReplyControl(const std::vector<ZelCore::Participant>& attendees,
                                            int otherAttendeeCount) {
  return otherAttendeeCount >= 1 && std::any_of(attendees.begin(), attendees.end(),
                                                [](const ZelCore::Participant& attendee) { return attendee.isSelf(); });
}

std::string AttendeesRowContent::guestsText(int otherAttendeeCount) {
  if (otherAttendeeCount <= 0) return Platform::localized("Add Participants");
  return Platform::localizedPlural("event_editor.attendees.guest_count", otherAttendeeCount);
}

}  // namespace Vorna
