#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/Sync/AppOpenMaintenanceKey.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

// The upkeep run whenever the window's content appears: on the first run of the process the task
// and section indexes are renumbered where neighbours crowd together; at most every six hours the
// assistant's notification planners run, one after the other. Runs never overlap: a run asked for
// while one is in progress returns at once.
class AppOpenMaintenanceCoordinator {
 public:
  struct Outcome {
    bool ranLaunchMaintenance = false;
    bool skippedWhileRunning = false;
    bool ranNotificationMaintenance = false;
    bool operator==(const Outcome&) const = default;
  };

  // Indexes closer together than this are spread out again.
  static constexpr std::int64_t minimumIndexGap = 2;
  // The notification planners run again once the last run is at least this old.
  static constexpr double notificationMaintenanceInterval = 21'600.0;

  virtual ~AppOpenMaintenanceCoordinator() = default;
  // Never throws; the stores log their own failures.
  [[nodiscard]] virtual Platform::Async<Outcome> runOnAppOpen(DataManager data, Platform::Date now);

  // The process's one coordinator.
  static std::shared_ptr<AppOpenMaintenanceCoordinator> shared();

 private:
  std::mutex mutex_;
  bool isRunning_ = false;
  bool didRunLaunchMaintenance_ = false;
  std::optional<Platform::Date> lastNotificationMaintenanceDate_;
};

}  // namespace Vorna
