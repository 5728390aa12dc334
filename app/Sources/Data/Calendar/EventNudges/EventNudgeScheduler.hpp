#pragma once

// The assistant's nudges before events, as far as the calendar needs them: when an event is
// saved or deleted, its pending nudges are withdrawn so that none fires for a time or an event
// that no longer holds. A nudge is a pending notification whose identifier begins
// "ai-event-nudge-" and whose user info names the event's `eventID` under "eventID". Reached
// through `eventNudgeScheduler`; one shared scheduler, over the notification centre in force at
// each call (`taskReminderScheduler`).

#include <memory>
#include <string>
#include <string_view>

#include "app/Sources/Data/Calendar/EventNudges/EventNudgeSchedulerKey.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

class EventNudgeScheduler {
 public:
  static constexpr std::string_view nudgeIdentifierPrefix = "ai-event-nudge-";

  virtual ~EventNudgeScheduler() = default;

  // Removes, one call each in the centre's order, the pending nudges of the event with this
  // `eventID`. Matches on the user info, never on the identifier's text; a value of another kind
  // under "eventID" never matches. Never fails.
  [[nodiscard]] virtual Platform::Async<void> cancelNudges(std::string eventID) const;

  // Rebuilds the nudges of today's and tomorrow's events: with personalised notifications on and
  // notifications allowed, prunes the pending nudges that passed, cannot be read or lost their
  // confirmed event, and schedules a nudge written by the language model on this computer for each
  // chosen event (at most three a day, counting pending ones), withdrawing the event's first
  // ordinary reminder in its place. Never fails; failures are logged under "AINotifications".
  [[nodiscard]] virtual Platform::Async<void> refreshNudges() const;

  // "ai-event-nudge-", the eventID with every character outside A-Z, a-z, 0-9, "_" and "-" made
  // "_", "-" and the fire date's whole seconds since 1970.
  static std::string nudgeIdentifier(std::string_view eventID, Platform::Date fireDate);

  static constexpr int maxNudgesPerDay = 3;
  static constexpr double textTimeoutSeconds = 20.0;
};

}  // namespace Vorna
