#pragma once

#include <optional>
#include <string_view>

namespace Platform {

// How urgently a notification asks for the user's attention. The desktop service knows three
// urgencies: passive is low, active and time-sensitive are normal, critical is critical.
enum class NotificationInterruptionLevel { passive, active, timeSensitive, critical };

// "passive", "active", "timeSensitive", "critical".
std::string_view rawValue(NotificationInterruptionLevel level);
std::optional<NotificationInterruptionLevel> notificationInterruptionLevelFromRawValue(std::string_view raw);

}  // namespace Platform
