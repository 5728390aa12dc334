/*
 * Logs each call as a short text, such as "apple fetchEvents high", which tests compare word for
 * word. The cloud fake is complete in itself and can be told to fail or to take time, while the
 * calendar fakes add logging on top of the recording controls they derive from. Its waits use the
 * injected clock, so a slow call ends only when the test advances that clock. Changing a logged
 * text means changing the expectations that name it.
 */
#pragma once

// Recording stand-ins for what the sync engine calls, all writing into one shared call log, so a
// test sees the order of the calls across the cloud and both calendar providers.

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/Cloud/CloudError.hpp"
#include "app/Sources/Data/Sync/SyncCloud.hpp"
#include "app/Tests/Data/Calendar/CalendarFakes.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Base/Format.hpp"

namespace Vorna::SyncTesting {

// The fakes and the fixture hold it by shared pointer; the lock keeps entries whole if calls
// arrive from different threads.
struct CallLog {
  mutable std::mutex mutex;
  std::vector<std::string> calls;
  void add(std::string call) {
    const std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
  }
  std::vector<std::string> take() {
    const std::lock_guard lock(mutex);
    // Reads and empties under one lock, so a call added meanwhile lands in this batch or the next
    // and is never lost.
    return std::exchange(calls, {});
  }
};

inline std::string priorityName(GoogleCalendarRequestPriority priority) {
  switch (priority) {
    case GoogleCalendarRequestPriority::userInitiated:
      return "userInitiated";
    case GoogleCalendarRequestPriority::high:
      return "high";
    case GoogleCalendarRequestPriority::normal:
      return "normal";
    case GoogleCalendarRequestPriority::low:
      return "low";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so compilers can
  // warn when a new one is not handled.
  return "";
}

// Each step answers from `failing` (its name there makes it throw) and may take `slowPull`
// seconds of the test clock for the task-graph pull, `slowFullPull` for the full sync's download.
struct RecordingCloud final : SyncCloud {
  std::shared_ptr<CallLog> log;
  // Entries must equal the logged text exactly, for example "query tasks" for a collection query.
  std::set<std::string> failing;
  double slowPull = 0;
  double slowFullPull = 0;

  explicit RecordingCloud(std::shared_ptr<CallLog> calls) : log(std::move(calls)) {}

  // Takes the name by value so the coroutine keeps its own copy, however late its body runs.
  // Logging comes before the check, so a failed step still appears in the log.
  Platform::Async<void> step(std::string name) const {
    log->add(name);
    if (failing.contains(name)) {
      throw Platform::Cloud::CloudError(Platform::Cloud::CloudError::Code::unavailable, "The cloud cannot be reached.");
    }
    co_return;
  }
  Platform::Async<void> syncTaskGraph() const override {
    // Logged before the wait, so a test can see that a pull has begun while it is still under way.
    log->add("syncTaskGraph");
    if (slowPull > 0) {
      auto sleeping = Platform::Dependency<Platform::ContinuousClockKey>{}()->sleep(
          std::chrono::duration_cast<Platform::Duration>(std::chrono::duration<double>(slowPull)));
      co_await std::move(sleeping);
    }
  }
  Platform::Async<void> syncFromFirestore() const override {
    if (slowFullPull > 0) {
      auto sleeping = Platform::Dependency<Platform::ContinuousClockKey>{}()->sleep(
          std::chrono::duration_cast<Platform::Duration>(std::chrono::duration<double>(slowFullPull)));
      co_await std::move(sleeping);
    }
    // Logged after the wait, unlike syncTaskGraph: a slow download shows up only once it has
    // ended, and it can still fail at that point.
    co_await step("syncFromFirestore");
  }
  Platform::Async<void> startCloudSyncListeners() const override { return step("startCloudSyncListeners"); }
  Platform::Async<void> startAccountListeners() const override { return step("startAccountListeners"); }
  Platform::Async<void> queryCollection(Collection collection) const override {
    // Adds the collection's raw value, so each kind can be made to fail separately.
    return step("query " + std::string(rawValue(collection)));
  }
  Platform::Async<void> fetchAIServiceKey() const override { return step("fetchAIServiceKey"); }
  Platform::Async<void> syncLocalStreak() const override { return step("syncLocalStreak"); }
};

struct LoggingLocalControl final : CalendarTesting::RecordingLocalControl {
  std::shared_ptr<CallLog> log;
  // Mutable because warmUpArchive is const and still has to append the span it was asked for.
  mutable std::vector<std::pair<Platform::Date, Platform::Date>> warmups;
  explicit LoggingLocalControl(std::shared_ptr<CallLog> calls) : log(std::move(calls)) {}
  // Not a coroutine itself: it logs at the moment of the call, then hands back the base control's
  // result to be awaited.
  Platform::Async<std::vector<ZelCore::UserCalendar>> fetchCalendars() const override {
    log->add("apple fetchCalendars");
    return RecordingLocalControl::fetchCalendars();
  }
  Platform::Async<std::optional<std::vector<ZelCore::Event>>> fetchEvents(
      CalendarFetchRange range, GoogleCalendarRequestPriority priority) const override {
    log->add("apple fetchEvents " + priorityName(priority));
    return RecordingLocalControl::fetchEvents(range, priority);
  }
  Platform::Async<void> applyFetchedEvents(std::vector<ZelCore::Event> events, Platform::Date start,
                                           Platform::Date end) const override {
    // The logged text differs from the method's name; expectations have to use this text.
    log->add("apple removeDeletedEvents");
    return RecordingLocalControl::applyFetchedEvents(std::move(events), start, end);
  }
  // Completes at once without calling the base or either callback, so a warm-up here delivers no
  // events and only its priority and span are kept.
  Platform::Async<void> warmUpArchive(Platform::Date start, Platform::Date end, GoogleCalendarRequestPriority priority,
                                      FetchChunk, OnComplete) const override {
    log->add("apple warmUpArchive " + priorityName(priority));
    warmups.emplace_back(start, end);
    co_return;
  }
};

struct LoggingGoogleControl final : CalendarTesting::RecordingGoogleControl {
  std::shared_ptr<CallLog> log;
  explicit LoggingGoogleControl(std::shared_ptr<CallLog> calls) : log(std::move(calls)) {}
  Platform::Async<void> syncCalendars(bool forceFullSync, GoogleCalendarRequestPriority priority) override {
    // Only the priority is logged; forceFullSync goes to the base control and cannot be told from
    // the call log.
    log->add("google syncCalendars " + priorityName(priority));
    return RecordingGoogleControl::syncCalendars(forceFullSync, priority);
  }
};

}  // namespace Vorna::SyncTesting
