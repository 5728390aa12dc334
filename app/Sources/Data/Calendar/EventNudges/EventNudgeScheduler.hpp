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
#include "platform/Concurrency/Async.hpp"

namespace Vorna {

class EventNudgeScheduler {
 public:
  static constexpr std::string_view nudgeIdentifierPrefix = "ai-event-nudge-";

  virtual ~EventNudgeScheduler() = default;

  // Removes, one call each in the centre's order, the pending nudges of the event with this
  // `eventID`. Matches on the user info, never on the identifier's text; a value of another kind
  // under "eventID" never matches. Never fails.
  [[nodiscard]] virtual Platform::Async<void> cancelNudges(std::string eventID) const;
};

}  // namespace Vorna
