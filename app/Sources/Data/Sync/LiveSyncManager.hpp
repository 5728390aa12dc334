#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "app/Sources/Data/Sync/SyncManager.hpp"
#include "app/Sources/Data/Sync/TasksReadAhead.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Concurrency/Actor.hpp"
#include "platform/Concurrency/Clock.hpp"
#include "platform/Concurrency/Task.hpp"
#include "platform/Log/LoggerFwd.hpp"

namespace Vorna {


// The sync manager of the running program. An actor: its operations run one at a time, and at
// every await another of them may run. Nothing stops two full syncs from overlapping; what must
// not happen twice is guarded where it happens (the listener stores, the warm-up task and the
// cache's warm-up flag, the tick flag). Its collaborators are read through their dependency keys
// at each use.
class LiveSyncManager final : public SyncManager,
                              public Platform::Actor,
                              public std::enable_shared_from_this<LiveSyncManager> {
 public:
  // Maintenance loop intervals and the archive warm-up's timing, in seconds.
  static constexpr double visibleInterval = 120.0;
  static constexpr double hiddenInterval = 480.0;
  // The warm-up waits its delay from its start, and as long from the end of a full sync that runs
  // meanwhile (a start's first load, checks and calendars), looking again at this interval while
  // one runs.
  static constexpr double warmupDelay = 30.0;
  static constexpr double warmupSyncPoll = 5.0;
  static constexpr double warmupCooldown = 86'400.0;
  // A foreground refresh of either kind runs at most once in this many seconds, start to start.
  static constexpr double foregroundThrottle = 15.0;

  LiveSyncManager();
  ~LiveSyncManager() override;

  Platform::Async<void> performSync() override;
  void readTasksAhead() override;
  Platform::Async<void> refreshForegroundTaskGraph() override;
  Platform::Async<void> refreshForegroundEvents() override;
  Platform::Async<void> syncLocalChanges() override;
  Platform::Async<void> setMaintenanceActivityMode(SyncMaintenanceActivityMode mode, std::uint64_t sequence) override;
  std::optional<SyncMaintenanceActivityMode> maintenanceActivityMode() const override;
  void stopMaintenance(std::chrono::milliseconds timeout) override;

  // The local store into the shared collections and the progress history, then the service key,
  // the user's record, and last the shared flag that says the local store has been read. Never
  // throws: the first failed read is logged and keeps that collection and the later ones as they
  // were.
  [[nodiscard]] Platform::Async<void> fetchData();
  // The five task-graph collections again from the store. Never throws.
  [[nodiscard]] Platform::Async<void> refreshTaskGraphSharedState();
  // Each kind's cloud query, then its local records republished; the streak and the history; the
  // task graph's repair pass. Never throws: the first failure is logged and ends the checks.
  [[nodiscard]] Platform::Async<void> runDataChecks();
  // The signed-in user's record into "userInfo"; a failure shows "Error fetching user" for 3 s.
  [[nodiscard]] Platform::Async<void> fetchUser();
  // Starts the once-a-day archive warm-up unless a warm-up task exists.
  void startAppleArchiveWarmup();
  // One maintenance tick, skipped while another runs; the caller holds the manager until it ends.
  [[nodiscard]] Platform::Async<void> runMaintenanceTickGuarded(SyncMaintenanceActivityMode mode);

  // Whether a loop or a warm-up task is referenced now.
  bool hasMaintenanceLoop() const;
  bool hasArchiveWarmup() const;

  // The warm-up's span: 1 January two years before `now`'s year to five years later, at the
  // start of the day in `calendar`; none when a date cannot be formed.
  static std::optional<std::pair<Platform::Date, Platform::Date>> archiveWarmupSpan(Platform::Date now,
                                                                                   const Platform::Calendar& calendar);

 private:
  [[nodiscard]] Platform::Async<void> performSyncOnActor();
  // `graph` false: the task graph published before is still what the store holds, and only the
  // rest (progress history, service key, user) is read.
  [[nodiscard]] Platform::Async<void> fetchDataOnActor(std::optional<Platform::TaskHandle<TasksReadAhead>> ahead,
                                                       bool graph = true);
  [[nodiscard]] Platform::Async<void> refreshForegroundEventsOnActor();
  [[nodiscard]] Platform::Async<void> refreshForegroundTaskGraphOnActor();
  // The data checks ask the cloud about each kind while someone is signed in, and not at all
  // right after a pull has read every kind.
  enum class CloudQueries { none, whenSignedIn };
  // `graph` false: the task graph's kinds are not read and published again (they are current).
  [[nodiscard]] Platform::Async<void> runDataChecksOnActor(CloudQueries queries, bool graph = true);
  [[nodiscard]] Platform::Async<void> syncLocalChangesOnActor();
  [[nodiscard]] static Platform::Async<void> runMaintenanceLoop(std::weak_ptr<LiveSyncManager> weak,
                                                              SyncMaintenanceActivityMode mode, double interval);
  [[nodiscard]] Platform::Async<void> runMaintenanceTick(SyncMaintenanceActivityMode mode);
  [[nodiscard]] static Platform::Async<void> runAppleArchiveWarmup(std::weak_ptr<LiveSyncManager> weak,
                                                                 std::uint64_t generation);
  void applyMode(SyncMaintenanceActivityMode mode);
  void startWarmupLocked();
  void clearWarmup(std::uint64_t generation);
  // The seconds the warm-up still waits for full syncs: while one runs, the poll interval; after
  // the last one ended, what is left of the delay from its end; nothing when that has passed.
  std::optional<double> warmupWaitAfterSyncs() const;
  void fullSyncBegan();
  void fullSyncEnded();
  // True when the refresh may run now, recording its start (no await between test and set).
  bool passThrottle(std::optional<Platform::Instant>& last);

  const Platform::Logger logger_{"Sync Manager"};
  const Platform::Logger signposter_{"SyncManagerPerf"};
  mutable std::mutex mutex_;
  SyncMaintenanceActivityMode mode_ = SyncMaintenanceActivityMode::inactive;
  std::uint64_t appliedSequence_ = 0;
  bool applied_ = false;
  std::optional<Platform::TaskHandle<void>> maintenanceSyncTask_;
  bool isMaintenanceTickInFlight_ = false;
  std::optional<Platform::TaskHandle<void>> appleArchiveWarmupTask_;
  std::uint64_t warmupGeneration_ = 0;
  int fullSyncsRunning_ = 0;
  std::optional<Platform::Instant> lastFullSyncEnd_;
  std::optional<Platform::Instant> lastForegroundEventRefreshDate_;
  std::optional<Platform::Instant> lastForegroundTaskRefreshDate_;
  std::optional<Platform::TaskHandle<TasksReadAhead>> tasksAhead_;
};

}  // namespace Vorna
