/*
 * Holds one process-wide flag saying whether watching for the meeting overlay was asked for; start
 * and stop flip it and log only on a real change.
 */
#include "app/Sources/MeetingOverlay/MeetingOverlayManager.hpp"

#include "platform/Log/Logger.hpp"

namespace Vorna {

MeetingOverlayManager& MeetingOverlayManager::shared() {
  static MeetingOverlayManager manager;
  return manager;
}

void MeetingOverlayManager::start() {
  if (watching_) return;
  watching_ = true;
  Platform::Logger{"MeetingOverlay"}.debug("Watching events for the meeting overlay");
}

void MeetingOverlayManager::stop() {
  if (!watching_) return;
  watching_ = false;
  Platform::Logger{"MeetingOverlay"}.debug("Stopped watching events for the meeting overlay");
}

}  // namespace Vorna
