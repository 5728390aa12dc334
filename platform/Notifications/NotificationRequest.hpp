#pragma once

#include <optional>
#include <string>

#include "platform/Base/JsonFwd.hpp"
#include "platform/Notifications/NotificationContent.hpp"
#include "platform/Notifications/NotificationTrigger.hpp"

namespace Platform {

// One notification to deliver: its identifier (adding a request whose identifier is already
// pending replaces that request), what it shows and when. Without a trigger it is delivered at
// once.
struct NotificationRequest {
  std::string identifier;
  NotificationContent content;
  std::optional<NotificationTrigger> trigger;

  bool operator==(const NotificationRequest&) const = default;

  Json toJson() const;
  static NotificationRequest decode(const Json& json);
};

}  // namespace Platform
