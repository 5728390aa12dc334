#include "app/Sources/Data/Sync/SyncManager.hpp"

#include <exception>
#include <mutex>
#include <optional>
#include <utility>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/CalendarFetchRange.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/CalendarManager.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"
#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Data/SwiftData/AreaDatabase.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"
#include "app/Sources/Data/SwiftData/StreakDatabase.hpp"
#include "app/Sources/Data/SwiftData/TagDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

constexpr std::int64_t progressHistoryDays = 366;

template <class T>
void replace(const Platform::SharedKey<T>& key, T value) {
  Platform::Shared shared{key};
  shared.withLock([&](T& current) { current = std::move(value); });
}

// The task list read ahead of a full sync, with the store's count of task writes before the read.
struct TasksReadAhead {
  std::uint64_t taskWrites = 0;
  Platform::IdentifiedArray<ZelCore::TaskDo> tasks;
};

Platform::Async<std::uint64_t> taskWriteCount() {
  const auto store = Platform::Dependency<SwiftDataKey>{}();
  auto counting = store->run([](Platform::ModelContext& context) { return context.writeCount<SDTaskDo>(); });
  co_return co_await std::move(counting);
}

// Runs as a task of its own, so the list is also sorted and indexed off the main actor.
Platform::Async<TasksReadAhead> readTasks(DataManager data) {
  TasksReadAhead read;
  auto counting = taskWriteCount();
  read.taskWrites = co_await std::move(counting);
  auto reading = data.taskDB->fetchAllTasks();
  read.tasks = co_await std::move(reading);
  co_return read;
}

// The list read ahead while no task was written since, else the store's list now. A read ahead
// that failed is read again, as it would have been read at this point.
Platform::Async<Platform::IdentifiedArray<ZelCore::TaskDo>> currentTasks(
    DataManager data, std::optional<Platform::TaskHandle<TasksReadAhead>> ahead) {
  std::optional<Platform::IdentifiedArray<ZelCore::TaskDo>> taken;
  if (ahead) {
    try {
      auto waiting = ahead->value();
      auto read = co_await std::move(waiting);
      auto counting = taskWriteCount();
      if (co_await std::move(counting) == read.taskWrites) taken = std::move(read.tasks);
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): read again below
    }
  }
  if (taken) co_return std::move(*taken);
  auto reading = data.taskDB->fetchAllTasks();
  co_return co_await std::move(reading);
}

// Each read's result is written as soon as it arrives, so a failure keeps what was read before it.
Platform::Async<void> loadTaskGraph(DataManager data, std::optional<Platform::TaskHandle<TasksReadAhead>> ahead) {
  replace(SharedKeys::allAreas, co_await data.areaDB->fetchAllAreas());
  replace(SharedKeys::allProjects, co_await data.projectDB->fetchAllProjects());
  replace(SharedKeys::allSections, co_await data.sectionDB->fetchAllSections());
  auto tasks = currentTasks(data, std::move(ahead));
  replace(SharedKeys::allTasks, co_await std::move(tasks));
  replace(SharedKeys::allTags, co_await data.tagDB->fetchAllTags());
  replace(SharedKeys::dailyProgressHistory, co_await data.streakDB->fetchDailyProgressHistory(progressHistoryDays));
}

// The calendars' part of a full sync: the cached events first, then the local calendars and this
// week's events, the Google accounts, and the reminders in a task of their own.
Platform::Async<void> loadCalendars(const Platform::Logger& logger) {
  try {
    auto hydrating = Platform::Dependency<EventCacheManagerKey>{}()->hydrateSharedEvents();
    co_await std::move(hydrating);
    const auto local = Platform::Dependency<AppleCalendarControlKey>{}();
    auto listing = local->fetchCalendars();
    co_await std::move(listing);
    const auto week = CalendarFetchRange::week(Platform::Dependency<Platform::DateKey>{}()());
    auto fetching = local->fetchEvents(week, GoogleCalendarRequestPriority::high);
    if (auto events = co_await std::move(fetching)) {
      auto applying = local->applyFetchedEvents(std::move(*events), week.startDate(), week.endDate());
      co_await std::move(applying);
    }
    auto syncing = Platform::Dependency<GoogleCalendarControlKey>{}()->syncCalendars(false, GoogleCalendarRequestPriority::userInitiated);
    co_await std::move(syncing);
  } catch (const std::exception& error) {
    logger.error("Error loading calendars: {}", Platform::priv(std::string(error.what())));
  }
  Platform::spawn(CalendarManager::scheduleEventsNotifications());
}

class LocalSyncManager final : public SyncManager {
 public:
  Platform::Async<void> performSync() override {
    const DataManager data = Platform::Dependency<DataManagerKey>{}();
    std::optional<Platform::TaskHandle<TasksReadAhead>> ahead;
    {
      const std::lock_guard lock(mutex_);
      ahead = std::exchange(tasksAhead_, std::nullopt);
    }
    bool loaded = true;
    try {
      auto loading = loadTaskGraph(data, std::move(ahead));
      co_await std::move(loading);
    } catch (const std::exception& error) {
      loaded = false;
      logger_.error("Error fetching data: {}", Platform::priv(std::string(error.what())));
    }
    replace(SharedKeys::finishedSwiftDataSync, true);
    // Said in the program's own terms, and only when the load did succeed.
    if (loaded) logger_.info("Tasks, projects and areas loaded from the workspace.");
    co_await data.taskDB->generateRepeatingTasks();
    co_await loadCalendars(logger_);
  }

  void readTasksAhead() override {
    const std::lock_guard lock(mutex_);
    if (!tasksAhead_) {
      tasksAhead_ = Platform::spawn(readTasks(Platform::Dependency<DataManagerKey>{}()), Platform::TaskPriority::high);
    }
  }

  Platform::Async<void> refreshForegroundTaskGraph() override { co_return; }
  Platform::Async<void> refreshForegroundEvents() override { co_return; }

  Platform::Async<void> setMaintenanceActivityMode(SyncMaintenanceActivityMode mode, std::uint64_t sequence) override {
    const std::lock_guard lock(mutex_);
    if (applied_ && sequence < appliedSequence_) {
      logger_.debug("Maintenance mode {} of decision {} is older than decision {}; ignored",
                    Platform::pub(std::string(rawValue(mode))), Platform::pub(sequence),
                    Platform::pub(appliedSequence_));
      co_return;
    }
    mode_ = mode;
    appliedSequence_ = sequence;
    applied_ = true;
  }

  std::optional<SyncMaintenanceActivityMode> maintenanceActivityMode() const override {
    const std::lock_guard lock(mutex_);
    return applied_ ? std::optional(mode_) : std::nullopt;
  }

 private:
  const Platform::Logger logger_{"Sync Manager"};
  mutable std::mutex mutex_;
  SyncMaintenanceActivityMode mode_ = SyncMaintenanceActivityMode::inactive;
  std::uint64_t appliedSequence_ = 0;
  bool applied_ = false;
  std::optional<Platform::TaskHandle<TasksReadAhead>> tasksAhead_;
};

}  // namespace

std::shared_ptr<SyncManager> SyncManager::live() { return std::make_shared<LocalSyncManager>(); }

}  // namespace Vorna
