#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

class AppTracker;

// The dependency key "appTracker".
struct AppTrackerKey {
  using Value = std::shared_ptr<const AppTracker>;
  static constexpr std::string_view name = "appTracker";
  static Value liveValue();
};

}  // namespace Vorna
