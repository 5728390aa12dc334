#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

class AppOpenMaintenanceCoordinator;

// The dependency key "appOpenMaintenance": the shared coordinator (tests record the calls).
struct AppOpenMaintenanceKey {
  using Value = std::shared_ptr<AppOpenMaintenanceCoordinator>;
  static constexpr std::string_view name = "appOpenMaintenance";
  static Value liveValue();
};

}  // namespace Vorna
