#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "app/Sources/Data/Sync/SyncMaintenanceActivityMode.hpp"
#include "app/Sources/Data/Sync/SyncManagerKey.hpp"
#include "platform/Concurrency/Async.hpp"

namespace Vorna {

// The sync engine as the shell uses it. Until cloud sync exists, a full sync is the local load:
// the task graph, tags and progress history are read from the local store into their shared keys,
// "finishedSwiftDataSync" is raised, and the due occurrences of repeating tasks are made.
class SyncManager {
 public:
  virtual ~SyncManager() = default;

  // The full sync; throws when a step fails.
  [[nodiscard]] virtual Platform::Async<void> performSync() = 0;
  // Starts reading the task list of the next full sync now, so that the longest read of the local
  // load runs while the program builds its window. The sync takes that list when no task was
  // written since, and otherwise reads again; what it publishes, and when, stays the same.
  virtual void readTasksAhead() {}
  // Starts the local load's reads of the next full sync now, so that they run while the program
  // builds its window. The sync uses what they read when the store has not been written since, and
  // otherwise reads again; what it publishes, and when, stays the same.
  virtual void readAhead() {}
  // Foreground refreshes when the program becomes active. Nothing to refresh without a cloud.
  [[nodiscard]] virtual Platform::Async<void> refreshForegroundTaskGraph() = 0;
  [[nodiscard]] virtual Platform::Async<void> refreshForegroundEvents() = 0;
  // Keeps `mode` unless a decision with a higher `sequence` was applied already: the decisions
  // are numbered as they are made, so a slow one arriving late never overrides a newer one.
  [[nodiscard]] virtual Platform::Async<void> setMaintenanceActivityMode(SyncMaintenanceActivityMode mode,
                                                                         std::uint64_t sequence) = 0;
  // The mode in force; none before the first decision.
  virtual std::optional<SyncMaintenanceActivityMode> maintenanceActivityMode() const = 0;

  static std::shared_ptr<SyncManager> live();
};

}  // namespace Vorna
