#pragma once

// The retention preferences beside "morningOverview": declared, read by nothing yet.

#include "platform/Shared/SharedKey.hpp"

namespace Vorna::RetentionNotificationKeys {

inline constexpr auto streakNotifications =
    Platform::SharedKey<bool>::appStorage("streakNotifications", [] { return false; });
inline constexpr auto loginNotification =
    Platform::SharedKey<bool>::appStorage("loginNotification", [] { return false; });

}  // namespace Vorna::RetentionNotificationKeys
