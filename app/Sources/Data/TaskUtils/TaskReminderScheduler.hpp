#pragma once

#include <string>
#include <vector>

#include "platform/Notifications/NotificationRequest.hpp"

namespace Vorna {

// What the stores and the event reminders need of the notifications: add a request, list and
// take back pending ones. The
// stores reach it through `TaskReminderSchedulerKey`; the notifications feature provides the live
// one over its notification centre, so the store never sees how reminders are shown or tapped.
class TaskReminderScheduler {
 public:
  virtual ~TaskReminderScheduler() = default;
  // Adds the request (a pending one with its identifier is replaced); a refusal is logged.
  virtual void add(Platform::NotificationRequest request) const = 0;
  // Removes the pending requests with these identifiers; unknown ones are ignored.
  virtual void removePending(std::vector<std::string> identifiers) const = 0;
  // Every pending request of the centre, of any kind.
  virtual std::vector<Platform::NotificationRequest> pendingRequests() const = 0;
};

}  // namespace Vorna
