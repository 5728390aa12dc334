#pragma once

#include <string>
#include <vector>

#include "app/Sources/Data/TaskUtils/TaskReminderScheduler.hpp"

namespace Vorna {

// The stores' reminder scheduler over the `notificationManager` in force at each call: requests go
// to its centre, refusals to its log.
class NotificationReminderScheduler final : public TaskReminderScheduler {
 public:
  void add(Platform::NotificationRequest request) const override;
  void removePending(std::vector<std::string> identifiers) const override;
  std::vector<Platform::NotificationRequest> pendingRequests() const override;
};

}  // namespace Vorna
