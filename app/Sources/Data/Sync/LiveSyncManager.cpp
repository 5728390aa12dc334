#include "app/Sources/Data/Sync/LiveSyncManager.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <string>
#include <utility>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/CalendarFetchRange.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/CalendarManager.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreError.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/ProgressKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/SwiftData/AreaDatabase.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDArea.hpp"
#include "app/Sources/Data/SwiftData/SDProject.hpp"
#include "app/Sources/Data/SwiftData/SDProjectSection.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "app/Sources/Data/SwiftData/SDUserTag.hpp"
#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"
#include "app/Sources/Data/SwiftData/StreakDatabase.hpp"
#include "app/Sources/Data/SwiftData/TagDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/SwiftData/UserDatabase.hpp"
#include "app/Sources/Data/Sync/BackgroundWorkSignpost.hpp"
#include "app/Sources/Data/Sync/SyncCloud.hpp"
#include "app/Sources/Data/Sync/TaskGraphLoad.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

constexpr std::int64_t progressHistoryDays = 366;

Platform::Async<std::uint64_t> taskWriteCount() {
  const auto store = Platform::Dependency<SwiftDataKey>{}();
  auto counting = store->run([](Platform::ModelContext& context) { return context.writeCount<SDTaskDo>(); });
  co_return co_await std::move(counting);
}

// The write counts of the task graph's kinds: while they stay the same, what a load of the graph
// published is what the store holds.
using GraphWrites = std::array<std::uint64_t, 5>;
Platform::Async<GraphWrites> graphWrites() {
  const auto store = Platform::Dependency<SwiftDataKey>{}();
  auto counting = store->run([](Platform::ModelContext& context) {
    return GraphWrites{context.writeCount<SDArea>(), context.writeCount<SDProject>(),
                       context.writeCount<SDProjectSection>(), context.writeCount<SDTaskDo>(),
                       context.writeCount<SDUserTag>()};
  });
  co_return co_await std::move(counting);
}

// Runs as a task of its own, so the list is also sorted and indexed off the main actor.
Platform::Async<TasksReadAhead> readTasks(DataManager data) {
  TasksReadAhead read;
  auto counting = taskWriteCount();
  read.taskWrites = co_await std::move(counting);
  auto reading = data.taskDB->readAllTasks();
  read.tasks = co_await std::move(reading);
  co_return read;
}

// The list read ahead while no task was written since, else the store's list now. A read ahead
// that failed is read again, as it would have been read at this point.
TaskGraphLoad::ReadTasks tasksFrom(DataManager data, std::optional<Platform::TaskHandle<TasksReadAhead>> ahead) {
  return [data, ahead = std::move(ahead)]() mutable -> Platform::Async<Platform::IdentifiedArray<ZelCore::TaskDo>> {
    if (ahead) {
      // The handle keeps the list it read as long as it lives: it is let go here, so that a list
      // read ahead before a write is not held beside the second read of the whole store.
      const auto handle = *std::exchange(ahead, std::nullopt);
      try {
        auto waiting = handle.value();
        auto read = co_await std::move(waiting);
        auto counting = taskWriteCount();
        if (co_await std::move(counting) == read.taskWrites) co_return std::move(read.tasks);
      } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): read again below
      }
    }
    auto reading = data.taskDB->readAllTasks();
    co_return co_await std::move(reading);
  };
}

template <class T>
void replace(const Platform::SharedKey<T>& key, T value) {
  Platform::Shared shared{key};
  shared.withLock([&](T& current) { current = std::move(value); });
}

std::string describe(const std::exception& error) { return error.what(); }

// The manager's log, for the parts that run without holding the manager.
const Platform::Logger& syncLog() {
  static const Platform::Logger logger{"Sync Manager"};
  return logger;
}

// This week's events of both providers at the given priorities: the Google accounts, the local
// calendars' list, then the local week window of `at` with what it no longer holds removed.
Platform::Async<void> refreshCalendars(Platform::Date at, GoogleCalendarRequestPriority google,
                                       GoogleCalendarRequestPriority local) {
  auto syncing = Platform::Dependency<GoogleCalendarControlKey>{}()->syncCalendars(false, google);
  co_await std::move(syncing);
  const auto apple = Platform::Dependency<AppleCalendarControlKey>{}();
  auto listing = apple->fetchCalendars();
  co_await std::move(listing);
  const auto week = CalendarFetchRange::week(at);
  auto fetching = apple->fetchEvents(week, local);
  if (auto events = co_await std::move(fetching)) {
    auto applying = apple->applyFetchedEvents(std::move(*events), week.startDate(), week.endDate());
    co_await std::move(applying);
  }
}

}  // namespace

LiveSyncManager::LiveSyncManager() = default;

// A loop or warm-up left behind would only find the manager gone at its next wake-up.
LiveSyncManager::~LiveSyncManager() {
  if (maintenanceSyncTask_) maintenanceSyncTask_->cancel();
  if (appleArchiveWarmupTask_) appleArchiveWarmupTask_->cancel();
}

bool LiveSyncManager::passThrottle(std::optional<Platform::Instant>& last) {
  // Measured on the monotonic clock: a wall clock set back would keep the refreshes skipped
  // until it passed the old time again.
  const auto now = Platform::Dependency<Platform::ContinuousClockKey>{}()->now();
  const std::lock_guard lock(mutex_);
  if (last && std::chrono::duration<double>(now - *last).count() < foregroundThrottle) return false;
  last = now;
  return true;
}

// -- full sync ------------------------------------------------------------------------------------

Platform::Async<void> LiveSyncManager::performSync() { return onActor(performSyncOnActor()); }

Platform::Async<void> LiveSyncManager::performSyncOnActor() {
  auto interval = Platform::Logger::isEnabled(Platform::LogLevel::debug)
                      ? std::optional(signposter_.beginInterval("sync.performSync"))
                      : std::nullopt;
  const auto keepAlive = shared_from_this();
  // Ends however the sync does, also when it fails or is cancelled.
  struct Running {
    LiveSyncManager& manager;
    explicit Running(LiveSyncManager& running) : manager(running) { manager.fullSyncBegan(); }
    ~Running() { manager.fullSyncEnded(); }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
  };
  const Running running(*this);
  std::optional<Platform::TaskHandle<TasksReadAhead>> ahead;
  {
    const std::lock_guard lock(mutex_);
    ahead = std::exchange(tasksAhead_, std::nullopt);
  }
  // Counted before the first load reads anything: a write from here on, by the pull or anyone
  // else, makes the later steps read the graph again.
  auto countingLoad = graphWrites();
  const GraphWrites loaded = co_await std::move(countingLoad);
  auto loading = fetchDataOnActor(std::move(ahead));
  co_await std::move(loading);

  const auto cache = Platform::Dependency<EventCacheManagerKey>{}();
  try {
    auto hydrating = cache->hydrateSharedEvents();
    co_await std::move(hydrating);
  } catch (const std::exception& error) {
    logger_.error("Error publishing cached events: {}", Platform::priv(describe(error)));
  }
  Platform::spawn([cache]() -> Platform::Async<void> { co_await cache->hydrateSharedEvents(); },
                  Platform::TaskPriority::background);

  const auto cloud = Platform::Dependency<SyncCloudKey>{}();
  auto pulling = cloud->syncFromFirestore();
  co_await std::move(pulling);
  replace(SharedKeys::finishedLaunchPull, true);
  {
    const auto now = Platform::Dependency<Platform::ContinuousClockKey>{}()->now();
    const std::lock_guard lock(mutex_);
    lastForegroundTaskRefreshDate_ = now;
  }
  // Signed out, or with nothing new in the cloud, the pull wrote nothing: reading and publishing
  // 50,000 tasks twice more would only repeat the first load, at every screen's cost.
  // What was written before this count the reload reads; the checks read again only what was
  // written after it (the pull's writes read once, not twice more).
  auto counting = graphWrites();
  const GraphWrites reloaded = co_await std::move(counting);
  auto reloading = fetchDataOnActor(std::nullopt, reloaded != loaded);
  co_await std::move(reloading);
  counting = graphWrites();
  const bool writtenSince = co_await std::move(counting) != reloaded;
  // The pull above has just read every kind: the checks' own queries would only read them again.
  auto checking = runDataChecksOnActor(CloudQueries::none, writtenSince);
  co_await std::move(checking);

  try {
    auto calendars = refreshCalendars(Platform::Dependency<Platform::DateKey>{}()(),
                                      GoogleCalendarRequestPriority::userInitiated, GoogleCalendarRequestPriority::high);
    co_await std::move(calendars);
  } catch (const std::exception& error) {
    logger_.error("Error loading calendars: {}", Platform::priv(describe(error)));
  }
  startAppleArchiveWarmup();
  Platform::spawn(CalendarManager::scheduleEventsNotifications());

  try {
    auto listening = cloud->startCloudSyncListeners();
    co_await std::move(listening);
    auto account = cloud->startAccountListeners();
    co_await std::move(account);
  } catch (const std::exception& error) {
    logger_.error("Error adding Firestore listeners: {}", Platform::priv(describe(error)));
  }

  const DataManager data = Platform::Dependency<DataManagerKey>{}();
  auto generating = data.taskDB->generateRepeatingTasks();
  co_await std::move(generating);
  // Its error ends the sync; the interval ends on the way out either way.
  auto validating = data.streakDB->validateStreak();
  co_await std::move(validating);
  logger_.info("Sync completed successfully.");

  std::uint64_t sequence = 0;
  {
    const std::lock_guard lock(mutex_);
    sequence = applied_ ? appliedSequence_ + 1 : 0;
  }
  auto moding = setMaintenanceActivityMode(SyncMaintenanceActivityMode::visibleActive, sequence);
  co_await std::move(moding);
}

void LiveSyncManager::readTasksAhead() {
  const std::lock_guard lock(mutex_);
  if (!tasksAhead_) {
    tasksAhead_ = Platform::spawn(readTasks(Platform::Dependency<DataManagerKey>{}()), Platform::TaskPriority::high);
  }
}

// -- local load -----------------------------------------------------------------------------------

Platform::Async<void> LiveSyncManager::fetchData() { return onActor(fetchDataOnActor(std::nullopt)); }

Platform::Async<void> LiveSyncManager::fetchDataOnActor(std::optional<Platform::TaskHandle<TasksReadAhead>> ahead,
                                                        bool graph) {
  const DataManager data = Platform::Dependency<DataManagerKey>{}();
  bool loaded = true;
  try {
    if (graph) {
      auto loading = TaskGraphLoad::publish(data, tasksFrom(data, std::move(ahead)));
      co_await std::move(loading);
    }
    auto history = data.streakDB->fetchDailyProgressHistory(progressHistoryDays);
    replace(SharedKeys::dailyProgressHistory, co_await std::move(history));
  } catch (const std::exception& error) {
    loaded = false;
    logger_.error("Error fetching data: {}", Platform::priv(describe(error)));
  }
  try {
    auto looking = Platform::Dependency<SyncCloudKey>{}()->fetchAIServiceKey();
    co_await std::move(looking);
  } catch (const std::exception& error) {
    logger_.error("Error fetching API keys: {}", Platform::priv(describe(error)));
  }
  auto user = fetchUser();
  co_await std::move(user);
  replace(SharedKeys::finishedSwiftDataSync, true);
  // Said in the program's own terms, and only when the load did succeed.
  if (loaded) logger_.info("Tasks, projects and areas loaded from the workspace.");
}

Platform::Async<void> LiveSyncManager::fetchUser() {
  const DataManager data = Platform::Dependency<DataManagerKey>{}();
  try {
    auto loading = data.userDB->loadUserInfo();
    replace(SharedKeys::userInfo, co_await std::move(loading));
  } catch (const std::exception& error) {
    logger_.error("Error fetching user: {}", Platform::priv(describe(error)));
    WarningHelper::showWarning("Error fetching user", std::nullopt, WarningType::error);
  }
}

Platform::Async<void> LiveSyncManager::refreshTaskGraphSharedState() {
  const DataManager data = Platform::Dependency<DataManagerKey>{}();
  try {
    auto loading = TaskGraphLoad::publish(data, tasksFrom(data, std::nullopt));
    co_await std::move(loading);
  } catch (const std::exception& error) {
    logger_.error("Error refreshing task graph shared state: {}", Platform::priv(describe(error)));
  }
}

// -- foreground refreshes -------------------------------------------------------------------------

Platform::Async<void> LiveSyncManager::refreshForegroundEvents() { return onActor(refreshForegroundEventsOnActor()); }

Platform::Async<void> LiveSyncManager::refreshForegroundEventsOnActor() {
  const auto start = Platform::Dependency<Platform::DateKey>{}()();
  if (!passThrottle(lastForegroundEventRefreshDate_)) co_return;
  try {
    auto refreshing = withIntervalSignpost(
        "sync.foregroundEvents",
        refreshCalendars(start, GoogleCalendarRequestPriority::userInitiated, GoogleCalendarRequestPriority::high));
    co_await std::move(refreshing);
  } catch (const std::exception& error) {
    logger_.error("Error refreshing calendars on foreground: {}", Platform::priv(describe(error)));
  }
}

Platform::Async<void> LiveSyncManager::refreshForegroundTaskGraph() { return onActor(refreshForegroundTaskGraphOnActor()); }

Platform::Async<void> LiveSyncManager::refreshForegroundTaskGraphOnActor() {
  if (!Platform::Shared{SharedKeys::cloudSync}.value()) co_return;
  if (!passThrottle(lastForegroundTaskRefreshDate_)) co_return;
  const auto cloud = Platform::Dependency<SyncCloudKey>{}();
  const auto self = shared_from_this();
  auto body = [](std::shared_ptr<const SyncCloud> pulledFrom,
                 std::shared_ptr<LiveSyncManager> manager) -> Platform::Async<void> {
    auto pulling = pulledFrom->syncTaskGraph();
    co_await std::move(pulling);
    auto reloading = manager->refreshTaskGraphSharedState();
    co_await std::move(reloading);
  };
  auto refreshing = withIntervalSignpost("sync.foregroundTaskGraph", body(cloud, self));
  co_await std::move(refreshing);
  try {
    auto listening = cloud->startCloudSyncListeners();
    co_await std::move(listening);
  } catch (const std::exception& error) {
    logger_.error("Error ensuring Firestore listeners on foreground: {}", Platform::priv(describe(error)));
  }
}

// -- local-changes upload -------------------------------------------------------------------------

Platform::Async<void> LiveSyncManager::syncLocalChanges() { return onActor(syncLocalChangesOnActor()); }

Platform::Async<void> LiveSyncManager::syncLocalChangesOnActor() {
  // The task graph's pull, not a whole upload: copies that went stale here while sync was off
  // would overwrite newer edits of the other computers. The pull applies the cloud's copies by
  // the usual rules and sends what the cloud lacks and the tasks newer here than their copies.
  const auto cloud = Platform::Dependency<SyncCloudKey>{}();
  co_await cloud->syncTaskGraph();
  co_await cloud->syncLocalStreak();
  logger_.info("Local changes synced to Firestore successfully.");
}

// -- data checks ----------------------------------------------------------------------------------

Platform::Async<void> LiveSyncManager::runDataChecks() { return onActor(runDataChecksOnActor(CloudQueries::whenSignedIn)); }

Platform::Async<void> LiveSyncManager::runDataChecksOnActor(CloudQueries queries, bool graph) {
  const DataManager data = Platform::Dependency<DataManagerKey>{}();
  const auto cloud = Platform::Dependency<SyncCloudKey>{}();
  using Collection = SyncCloud::Collection;
  bool askCloud = queries == CloudQueries::whenSignedIn;
  // Signed out, the queries find no user: the cloud is asked nothing more, and the local records
  // are still published. That is no failure.
  const auto query = [this, &cloud, &askCloud](Collection collection) -> Platform::Async<void> {
    if (!askCloud) co_return;
    try {
      co_await cloud->queryCollection(collection);
    } catch (const FirestoreError& error) {
      if (error.code() != FirestoreError::Code::userIDNotFound) throw;
      askCloud = false;
      logger_.debug("Nobody is signed in: the data checks ask the cloud nothing");
    }
  };
  try {
    if (graph) {
      co_await query(Collection::areas);
      replace(SharedKeys::allAreas, co_await data.areaDB->fetchAllAreas());
      co_await query(Collection::projects);
      replace(SharedKeys::allProjects, co_await data.projectDB->fetchAllProjects());
      co_await query(Collection::sections);
      replace(SharedKeys::allSections, co_await data.sectionDB->fetchAllSections());
      co_await query(Collection::tasks);
      replace(SharedKeys::allTasks, co_await data.taskDB->readAllTasks());
      co_await query(Collection::tags);
      replace(SharedKeys::allTags, co_await data.tagDB->fetchAllTags());
    }
    replace(SharedKeys::currentStreak, co_await data.streakDB->fetchStreak());
    replace(SharedKeys::dailyProgressHistory, co_await data.streakDB->fetchDailyProgressHistory(progressHistoryDays));
    co_await data.taskDB->verifyTaskGraph();
  } catch (const std::exception& error) {
    logger_.error("Error fetching data for checks: {}", Platform::priv(describe(error)));
  }
}

// -- maintenance loop ----------------------------------------------------------------------------

namespace {

Platform::Duration seconds(double value) {
  return std::chrono::duration_cast<Platform::Duration>(std::chrono::duration<double>(value));
}

// A sleep that ends early when its task is cancelled, without an error; the caller tests for it.
Platform::Async<void> pause(double value) {
  try {
    auto sleeping = Platform::Dependency<Platform::ContinuousClockKey>{}()->sleep(seconds(value));
    co_await std::move(sleeping);
  } catch (const Platform::CancellationError&) {  // NOLINT(bugprone-empty-catch): tested by the caller
  }
}

Platform::Async<std::vector<ZelCore::Event>> fetchChunk(std::weak_ptr<AppleCalendarControl> weak, CalendarFetchRange range,
                                                        GoogleCalendarRequestPriority priority) {
  const auto apple = weak.lock();
  if (!apple) co_return std::vector<ZelCore::Event>{};
  auto fetching = apple->fetchEvents(range, priority);
  auto events = co_await std::move(fetching);
  co_return events ? std::move(*events) : std::vector<ZelCore::Event>{};
}

Platform::Async<bool> mergeGathering(std::shared_ptr<EventCacheManager> cache, ArchiveGathering gathering) {
  auto merging = cache->mergeArchive(std::move(gathering));
  co_return co_await std::move(merging);
}

// Records the completion (when there is one) and opens the cache's warm-up gate again. Runs as a
// task of its own, so that a cancelled warm-up still gets it done.
Platform::Async<void> finishWarmup(std::shared_ptr<EventCacheManager> cache, std::optional<Platform::Date> completedAt) {
  if (completedAt) {
    auto loading = cache->loadWarmupMetadata();
    auto metadata = co_await std::move(loading);
    metadata.lastCompletedAt = completedAt;
    auto saving = cache->saveWarmupMetadata(metadata);
    co_await std::move(saving);
  }
  auto ending = cache->endAppleArchiveWarmup();
  co_await std::move(ending);
}

}  // namespace

Platform::Async<void> LiveSyncManager::setMaintenanceActivityMode(SyncMaintenanceActivityMode mode, std::uint64_t sequence) {
  return onActor([self = shared_from_this(), mode, sequence] {
    const std::lock_guard lock(self->mutex_);
    if (self->applied_ && sequence < self->appliedSequence_) {
      self->logger_.debug("Maintenance mode {} of decision {} is older than decision {}; ignored",
                          Platform::pub(std::string(rawValue(mode))), Platform::pub(sequence),
                          Platform::pub(self->appliedSequence_));
      return;
    }
    self->appliedSequence_ = sequence;
    self->applied_ = true;
    self->applyMode(mode);
  });
}

// Under the lock: no await between the test of the mode and the start of its loop.
void LiveSyncManager::applyMode(SyncMaintenanceActivityMode mode) {
  if (mode == mode_ && maintenanceSyncTask_) return;
  mode_ = mode;
  if (maintenanceSyncTask_) maintenanceSyncTask_->cancel();
  maintenanceSyncTask_.reset();
  double interval = visibleInterval;
  if (mode == SyncMaintenanceActivityMode::visibleActive) {
    startWarmupLocked();
  } else {
    if (appleArchiveWarmupTask_) appleArchiveWarmupTask_->cancel();
    appleArchiveWarmupTask_.reset();
    if (mode == SyncMaintenanceActivityMode::inactive) return;
    interval = hiddenInterval;
  }
  maintenanceSyncTask_ = Platform::spawn(onActor(runMaintenanceLoop(weak_from_this(), mode, interval)));
}

std::optional<SyncMaintenanceActivityMode> LiveSyncManager::maintenanceActivityMode() const {
  const std::lock_guard lock(mutex_);
  return applied_ ? std::optional(mode_) : std::nullopt;
}

void LiveSyncManager::stopMaintenance(std::chrono::milliseconds timeout) {
  std::vector<Platform::TaskHandle<void>> tasks;
  {
    const std::lock_guard lock(mutex_);
    for (auto* task : {&maintenanceSyncTask_, &appleArchiveWarmupTask_}) {
      if (*task) tasks.push_back(**task);
      task->reset();
    }
  }
  for (const auto& task : tasks) task.cancel();
  // Their cancellation runs on the pools; the caller is the program's end, which may block.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (const auto& task : tasks) {
    while (!task.isFinished() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
}

bool LiveSyncManager::hasMaintenanceLoop() const {
  const std::lock_guard lock(mutex_);
  return maintenanceSyncTask_.has_value();
}

bool LiveSyncManager::hasArchiveWarmup() const {
  const std::lock_guard lock(mutex_);
  return appleArchiveWarmupTask_.has_value();
}

// Holds the manager only during a tick: a loop waiting for its next tick keeps nothing alive, so a
// manager that goes ends its loop at the next wake-up.
Platform::Async<void> LiveSyncManager::runMaintenanceLoop(std::weak_ptr<LiveSyncManager> weak,
                                                         SyncMaintenanceActivityMode mode, double interval) {
  // A cancelled task can await nothing more: the first await after the cancellation throws and
  // ends the loop, which is what cancelling it asks.
  try {
    while (true) {
      co_await Platform::checkCancellation();
      co_await pause(interval);
      co_await Platform::checkCancellation();
      const auto self = weak.lock();
      if (!self) co_return;
      // A task of its own: a tick that has begun runs to its end even when this loop is replaced
      // meanwhile, and its flag makes the new loop's ticks wait for it. It holds the manager from
      // the moment it is made: a loop cancelled before the tick starts lets its own hold go.
      auto tick = [](std::shared_ptr<LiveSyncManager> manager,
                     SyncMaintenanceActivityMode of) -> Platform::Async<void> {
        auto guarded = manager->runMaintenanceTickGuarded(of);
        co_await std::move(guarded);
      };
      auto ticking = Platform::spawn(self->onActor(tick(self, mode)));
      co_await ticking.value();
    }
  } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): the loop was cancelled
  }
}

Platform::Async<void> LiveSyncManager::runMaintenanceTickGuarded(SyncMaintenanceActivityMode mode) {
  {
    const std::lock_guard lock(mutex_);
    if (isMaintenanceTickInFlight_) {
      logger_.debug("Skipping overlapping maintenance sync tick");
      co_return;
    }
    isMaintenanceTickInFlight_ = true;
  }
  try {
    auto ticking = withIntervalSignpost("sync.maintenanceTick", runMaintenanceTick(mode));
    co_await std::move(ticking);
  } catch (const std::exception& error) {
    logger_.debug("Maintenance sync tick ended early: {}", Platform::priv(describe(error)));
  }
  const std::lock_guard lock(mutex_);
  isMaintenanceTickInFlight_ = false;
}

Platform::Async<void> LiveSyncManager::runMaintenanceTick(SyncMaintenanceActivityMode mode) {
  if (mode == SyncMaintenanceActivityMode::hiddenOrClosed) {
    auto refreshing = refreshForegroundTaskGraphOnActor();
    co_await std::move(refreshing);
  }
  const auto priority = mode == SyncMaintenanceActivityMode::visibleActive ? GoogleCalendarRequestPriority::normal
                                                                           : GoogleCalendarRequestPriority::low;
  auto calendars = refreshCalendars(Platform::Dependency<Platform::DateKey>{}()(), priority, priority);
  co_await std::move(calendars);
}

// -- archive warm-up ------------------------------------------------------------------------------

void LiveSyncManager::startAppleArchiveWarmup() {
  const std::lock_guard lock(mutex_);
  startWarmupLocked();
}

void LiveSyncManager::startWarmupLocked() {
  if (appleArchiveWarmupTask_) return;
  appleArchiveWarmupTask_ = Platform::spawn(onActor(runAppleArchiveWarmup(weak_from_this(), ++warmupGeneration_)));
}

void LiveSyncManager::fullSyncBegan() {
  const std::lock_guard lock(mutex_);
  ++fullSyncsRunning_;
}

void LiveSyncManager::fullSyncEnded() {
  const auto now = Platform::Dependency<Platform::ContinuousClockKey>{}()->now();
  const std::lock_guard lock(mutex_);
  --fullSyncsRunning_;
  lastFullSyncEnd_ = now;
}

std::optional<double> LiveSyncManager::warmupWaitAfterSyncs() const {
  const auto now = Platform::Dependency<Platform::ContinuousClockKey>{}()->now();
  const std::lock_guard lock(mutex_);
  if (fullSyncsRunning_ > 0) return warmupSyncPoll;
  if (!lastFullSyncEnd_) return std::nullopt;
  const double left = warmupDelay - std::chrono::duration<double>(now - *lastFullSyncEnd_).count();
  return left > 0 ? std::optional(left) : std::nullopt;
}

// A finished warm-up clears only its own handle, never one a later start put there.
void LiveSyncManager::clearWarmup(std::uint64_t generation) {
  const std::lock_guard lock(mutex_);
  if (generation == warmupGeneration_) appleArchiveWarmupTask_.reset();
}

std::optional<std::pair<Platform::Date, Platform::Date>> LiveSyncManager::archiveWarmupSpan(
    Platform::Date now, const Platform::Calendar& calendar) {
  Platform::DateComponents components;
  components.year = calendar.component(Platform::Calendar::Component::year, now) - 2;
  components.month = 1;
  components.day = 1;
  const auto start = calendar.dateFrom(components);
  if (!start) return std::nullopt;
  const auto end = calendar.dateByAdding(Platform::Calendar::Component::year, 5, *start);
  if (!end) return std::nullopt;
  return std::pair(*start, *end);
}

// Like the loop, holds the manager only while it works, not in its delay.
Platform::Async<void> LiveSyncManager::runAppleArchiveWarmup(std::weak_ptr<LiveSyncManager> weak,
                                                            std::uint64_t generation) {
  const auto cache = Platform::Dependency<EventCacheManagerKey>{}();
  const Platform::DateGenerator date = Platform::Dependency<Platform::DateKey>{}();
  bool began = false;
  try {
    auto beginning = cache->beginAppleArchiveWarmup(date(), warmupCooldown);
    began = co_await std::move(beginning);
  } catch (const std::exception& error) {
    syncLog().error("Error starting the calendar archive warmup: {}", Platform::priv(describe(error)));
  }
  if (!began) {
    syncLog().debug("Skipping Apple archive warmup due to cooldown or active warmup");
    if (const auto self = weak.lock()) self->clearWarmup(generation);
    co_return;
  }
  std::optional<Platform::Date> completedAt;
  try {
    co_await pause(warmupDelay);
    co_await Platform::checkCancellation();
    // Not on top of a start's work: as long again after a full sync that ran meanwhile.
    while (true) {
      std::optional<double> left;
      if (const auto self = weak.lock()) left = self->warmupWaitAfterSyncs();
      if (!left) break;
      co_await pause(*left);
      co_await Platform::checkCancellation();
    }
    if (const auto span = archiveWarmupSpan(date(), Platform::Calendar::current()); span && !weak.expired()) {
      const std::shared_ptr<AppleCalendarControl> apple = Platform::Dependency<AppleCalendarControlKey>{}();
      const std::weak_ptr<AppleCalendarControl> weakApple = apple;
      auto warming = apple->warmUpArchive(
          span->first, span->second, GoogleCalendarRequestPriority::low,
          [weakApple](CalendarFetchRange range, GoogleCalendarRequestPriority priority) {
            return fetchChunk(weakApple, std::move(range), priority);
          },
          [cache](ArchiveGathering gathering) { return mergeGathering(cache, std::move(gathering)); });
      co_await std::move(warming);
      co_await Platform::checkCancellation();
      completedAt = date();
    }
  } catch (const std::exception& error) {
    // Cancelled (in its delay or among the chunks) or failed: no completion is recorded, so the
    // next start runs it again.
    syncLog().debug("Calendar archive warmup ended early: {}", Platform::priv(describe(error)));
  }
  // Not awaited: a cancelled task can await nothing more, and the gate must open all the same.
  Platform::spawn(finishWarmup(cache, completedAt));
  if (const auto self = weak.lock()) self->clearWarmup(generation);
}

std::shared_ptr<SyncManager> SyncManager::live() { return std::make_shared<LiveSyncManager>(); }

// Made once per set of dependency values, so the running program has one manager.
SyncManagerKey::Value SyncManagerKey::liveValue() { return SyncManager::live(); }

}  // namespace Vorna
