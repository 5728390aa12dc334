#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "app/Sources/Data/Sync/SyncMaintenanceActivityMode.hpp"
#include "app/Sources/Data/Sync/SyncManagerKey.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

// The sync engine as the shell and the settings use it: it keeps the local store, the shared
// in-memory state, the calendars and the cloud copy of the user's records in step.
class SyncManager {
 public:
  virtual ~SyncManager() = default;

  // The full sync: the local load, the cloud's records into the store, the load again, the data
  // checks, both calendar providers, the archive warm-up, the event reminders, the listeners, the
  // repeating tasks and the streak; then the maintenance loop in the visible mode. Throws only
  // the streak check's error.
  [[nodiscard]] virtual Platform::Async<void> performSync() = 0;
  // Starts reading the task list of the next full sync now, so that the longest read of the local
  // load runs while the program builds its window. The sync takes that list when no task was
  // written since, and otherwise reads again; what it publishes, and when, stays the same.
  virtual void readTasksAhead() {}
  // Starts the local load's reads of the next full sync now, so that they run while the program
  // builds its window. The sync uses what they read when the store has not been written since, and
  // otherwise reads again; what it publishes, and when, stays the same.
  virtual void readAhead() {}
  // The refreshes run when the program becomes active, each at most once in 15 s: the cloud's
  // task graph into the store and the shared collections (only with cloud sync on), and this
  // week's events of both calendar providers. Never throw.
  [[nodiscard]] virtual Platform::Async<void> refreshForegroundTaskGraph() = 0;
  [[nodiscard]] virtual Platform::Async<void> refreshForegroundEvents() = 0;
  // Uploads every stored area, project, section, task and tag, then the streak and the daily
  // progress; throws the first failure, the later records not sent.
  [[nodiscard]] virtual Platform::Async<void> syncLocalChanges() = 0;
  // Keeps `mode` unless a decision with a higher `sequence` was applied already: the decisions
  // are numbered as they are made, so a slow one arriving late never overrides a newer one.
  [[nodiscard]] virtual Platform::Async<void> setMaintenanceActivityMode(SyncMaintenanceActivityMode mode,
                                                                         std::uint64_t sequence) = 0;
  // Ends the maintenance loop and the archive warm-up for the program's end, waiting at most
  // `timeout` for them; the mode stays as it was.
  virtual void stopMaintenance(std::chrono::milliseconds /*timeout*/) {}
  // The mode in force; none before the first decision.
  virtual std::optional<SyncMaintenanceActivityMode> maintenanceActivityMode() const = 0;

  static std::shared_ptr<SyncManager> live();
};

}  // namespace Vorna
