#include "app/Sources/Planner/EventEditor/EventDeletionConfirmationContext.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace Vorna {

EventDeletionConfirmationContext EventDeletionConfirmationContext::make(const ZelCore::Event& event) {
  EventDeletionConfirmationContext context;
  context.hasOtherParticipants =
      std::any_of(event.attendees.begin(), event.attendees.end(), [](const ZelCore::Participant& attendee) {
        return !attendee.isSelf() && !attendee.normalizedEmail().empty();
      });
  const auto self = std::find_if(event.attendees.begin(), event.attendees.end(),
                                 [](const ZelCore::Participant& attendee) { return attendee.isSelf(); });
  if (self == event.attendees.end()) return context;
  const std::string selfEmail = self->normalizedEmail();
  if (selfEmail.empty()) return context;
  const auto emailOf = [](const ZelCore::SharedParticipant& person) -> std::optional<std::string> {
    if (!person) return std::nullopt;
    return person->normalizedEmail();
  };
  const auto organizer = emailOf(event.organizer);
  const auto creator = emailOf(event.creator);
  context.isOwner = (organizer && *organizer == selfEmail) || (creator && *creator == selfEmail);
  return context;
}

const char* EventDeletionConfirmationContext::descriptionKey() const {
  if (!hasOtherParticipants) return "event_editor.delete_confirmation.description.default";
  return isOwner ? "event_editor.delete_confirmation.description.owner"
                 : "event_editor.delete_confirmation.description.participant";
}

LocalizedStringKey EventDeletionConfirmationContext::title(bool isRepeating, const std::string& eventTitle) {
  if (!isRepeating) return "Delete this event?";
  return LocalizedStringKey("Delete repeating \"%@\" event?", {eventTitle});
}

}  // namespace Vorna
