#pragma once

#include <functional>
#include <string_view>

namespace Vorna {

// The dependency key "openSettings": opens the settings window, or raises it when it is open. The
// program installs its own at start; without it the action does nothing.
struct OpenSettingsKey {
  using Value = std::function<void()>;
  static constexpr std::string_view name = "openSettings";
  static Value liveValue() {
    return [] {};
  }
};

}  // namespace Vorna
