/*
 * Hands each signal that reaches a slot to the matching callback, and drops it while none is set.
 */
#include "platform/NotificationsDBus/FreedesktopSignalReceiver.hpp"

namespace Platform {

void FreedesktopSignalReceiver::actionInvoked(uint id, const QString& actionKey) {
  if (onActionInvoked) onActionInvoked(id, actionKey);
}

void FreedesktopSignalReceiver::notificationClosed(uint id, uint reason) {
  if (onClosed) onClosed(id, reason);
}

}  // namespace Platform
