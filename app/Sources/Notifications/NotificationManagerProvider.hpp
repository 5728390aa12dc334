#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

class NotificationManager;

// The dependency `notificationManager`. Live: one manager for the process, over the desktop's
// notification service and the pending file in the data folder. Preview and test: a manager over a
// RecordingNotificationPresenter that keeps its requests in memory, made once per dependency base;
// its centre reads the `date` and `continuousClock` dependencies in force when it is used, so a test
// that lets it deliver pins both. Tests that look at deliveries make their own manager over their
// own centre and override the key with it.
struct NotificationManagerProvider {
  using Value = std::shared_ptr<NotificationManager>;
  static constexpr std::string_view name = "notificationManager";
  static Value liveValue();
  static Value previewValue();
  static Value testValue();
};

}  // namespace Vorna
