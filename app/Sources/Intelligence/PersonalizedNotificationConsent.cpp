/*
 * Answers whether personalised notifications may be written, by checking the stored preference
 * first and the notification manager's authorisation second.
 */
#include "app/Sources/Intelligence/PersonalizedNotificationConsent.hpp"

#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Notifications/NotificationManager.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "platform/Concurrency/Asio.hpp"  // before any Qt header
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

Platform::Async<bool> personalizedNotificationsAllowed() {
  // With the preference off, the answer is false at once and the notification manager is neither
  // looked up nor asked.
  if (!Platform::Shared(SharedKeys::personalizedNotifications).value())
    co_return false;
  const auto manager = Platform::Dependency<NotificationManagerProvider>{}();
  auto asking = manager->isAuthorized();
  co_return co_await std::move(asking);
}

}  // namespace Vorna
