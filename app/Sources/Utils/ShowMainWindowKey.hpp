#pragma once

#include <functional>
#include <string_view>

namespace Vorna {

// The dependency key "showMainWindow": shows the main window again when it was closed (the program
// keeps running without it) and brings it to the front. The program installs its own at start, the
// one a later start's hand-over uses; without it the action does nothing.
struct ShowMainWindowKey {
  using Value = std::function<void()>;
  static constexpr std::string_view name = "showMainWindow";
  static Value liveValue() {
    return [] {};
  }
  static Value testValue() { return liveValue(); }
};

}  // namespace Vorna
