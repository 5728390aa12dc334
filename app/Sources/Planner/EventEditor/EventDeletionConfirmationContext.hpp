#pragma once

// What the delete confirmation words itself by: whether anyone but the user takes part in the
// event, and whether the user organised or created it. Pure, computed from the event alone.

#include <string>

#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "core/Sources/Models/Event.hpp"

namespace Vorna {

struct EventDeletionConfirmationContext {
  // An attendee not marked as the user has a non-blank e-mail.
  bool hasOtherParticipants = false;
  // The first self attendee's e-mail (normalised, not empty) is the organizer's, or else the
  // creator's.
  bool isOwner = false;

  static EventDeletionConfirmationContext make(const ZelCore::Event& event);

  // The confirmation's line: the default one while nobody else takes part, else the owner's or
  // the participant's.
  const char* descriptionKey() const;
  // The confirmation's title: an occurrence of a repeating event names it.
  static LocalizedStringKey title(bool isRepeating, const std::string& eventTitle);

  bool operator==(const EventDeletionConfirmationContext&) const = default;
};

}  // namespace Vorna
