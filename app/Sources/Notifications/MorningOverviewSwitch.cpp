/*
 * Ties the morning overview setting to the notification centre: while the returned subscription is
 * held, a change to off removes the pending request of each weekday.
 */
#include "app/Sources/Notifications/MorningOverviewSwitch.hpp"

#include <string>

#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Notifications/NotificationManager.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Notifications/UserNotificationCenter.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

Platform::SharedSubscription observeMorningOverviewSwitch() {
  return Platform::Shared(SharedKeys::morningOverview).observe([](bool on) {
    if (on)
      return;
    // Looked up when the callback runs, so no manager is held by the subscription.
    const auto manager = Platform::Dependency<NotificationManagerProvider>{}();
    for (int weekday = 1; weekday <= 7; ++weekday) {
      // The identifier must match the one morningOverviewPlan builds.
      manager->center()->removePendingNotificationRequests(
          {"morningOverview_" + std::to_string(weekday)});
    }
  });
}

}  // namespace Vorna
