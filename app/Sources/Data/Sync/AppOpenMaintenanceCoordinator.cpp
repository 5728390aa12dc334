#include "app/Sources/Data/Sync/AppOpenMaintenanceCoordinator.hpp"

#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include <exception>

namespace Vorna {

Platform::Async<AppOpenMaintenanceCoordinator::Outcome> AppOpenMaintenanceCoordinator::runOnAppOpen(
    DataManager data, Platform::Date /*now*/) {
  bool launchDue = false;
  {
    const std::lock_guard lock(mutex_);
    if (isRunning_) {
      co_return Outcome{.skippedWhileRunning = true};
    }
    isRunning_ = true;
    launchDue = !didRunLaunchMaintenance_;
    didRunLaunchMaintenance_ = true;
  }
  std::exception_ptr failure;
  try {
    if (launchDue) {
      co_await data.taskDB->renormalizeTaskIndexes(minimumIndexGap);
      co_await data.sectionDB->renormalizeSectionIndexes(minimumIndexGap);
    }
  } catch (...) {
    failure = std::current_exception();  // a cancellation: the next appearance may run again
  }
  {
    const std::lock_guard lock(mutex_);
    isRunning_ = false;
  }
  if (failure) std::rethrow_exception(failure);
  co_return Outcome{.ranLaunchMaintenance = launchDue};
}

std::shared_ptr<AppOpenMaintenanceCoordinator> AppOpenMaintenanceCoordinator::shared() {
  static const auto coordinator = std::make_shared<AppOpenMaintenanceCoordinator>();
  return coordinator;
}

AppOpenMaintenanceKey::Value AppOpenMaintenanceKey::liveValue() { return AppOpenMaintenanceCoordinator::shared(); }

}  // namespace Vorna
