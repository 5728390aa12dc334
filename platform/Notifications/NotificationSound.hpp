#pragma once

#include <string>

namespace Platform {

// The sound a notification plays: the desktop's default notification sound, or a named sound of
// the desktop's sound theme.
struct NotificationSound {
  std::string name = "default";

  static NotificationSound defaultSound() { return {}; }
  bool isDefault() const { return name == "default"; }
  bool operator==(const NotificationSound&) const = default;
};

}  // namespace Platform
