#pragma once

#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

// Whether the assistant may write notifications from the user's own data: "Personalised
// notifications" is on and the notification centre (`notificationManager`) allows notifications.
[[nodiscard]] Platform::Async<bool> personalizedNotificationsAllowed();

}  // namespace Vorna
