#pragma once

#include <optional>

#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/JsonFwd.hpp"
#include "platform/Notifications/NotificationRequest.hpp"

namespace Platform {

// A request waiting for its moment. `reference` is when it was added, or, for a repeating
// trigger, when it last fired: its next moment is the first one after that.
struct PendingNotification {
  NotificationRequest request;
  Date reference;

  // When it falls due; none for a request whose moment had already passed when it was added.
  std::optional<Date> dueDate(const Calendar& calendar) const;

  bool operator==(const PendingNotification&) const = default;

  Json toJson() const;
  static PendingNotification decode(const Json& json);
};

}  // namespace Platform
