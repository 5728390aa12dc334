/*
 * Records what a shell under test asks of its services, and in which order. `ShellFakes` makes one
 * `ShellLog` and hands it to each fake, so calls to different services can be compared as a single
 * sequence. A test makes the struct, adjusts its fakes through fields such as `syncThrows` or
 * `userID`, puts them in place with `install`, runs the shell and reads the lines back with
 * `take`. Besides logging, the fakes do only what a caller can observe: the sync manager keeps the
 * accepted mode, and the sign-in client publishes its state to the shared `authState`.
 */
#pragma once

// Recording stand-ins for the services the shell starts: the sync manager, the app-open
// maintenance, the sign-in client and the tracker. Every call lands in one log in order.

#include "platform/Base/Format.hpp"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Sync/AppOpenMaintenanceCoordinator.hpp"
#include "app/Sources/Data/Sync/SyncCloud.hpp"
#include "app/Sources/Data/Sync/SyncCloudKey.hpp"
#include "app/Sources/Data/Sync/SyncManager.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna::Testing {

// The mutex lets calls from several threads land in `calls`; reading the vector directly goes
// round that lock, while `take` holds it.
struct ShellLog {
  mutable std::mutex mutex;
  std::vector<std::string> calls;
  void add(std::string call) {
    const std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
  }
  // Hands over the lines so far and leaves the log empty, so a second `take` returns only the
  // calls made after the first.
  std::vector<std::string> take() {
    const std::lock_guard lock(mutex);
    return std::exchange(calls, {});
  }
};

// Records every call; a late, older mode decision is ignored, as the live manager does.
struct RecordingSyncManager final : SyncManager {
  std::shared_ptr<ShellLog> log = std::make_shared<ShellLog>();
  // Guards `appliedMode` alone. The log has its own lock, which is released before this one is
  // taken, so the two are never held together.
  mutable std::mutex modeMutex;
  // The last accepted mode with its sequence number; empty until the first decision arrives.
  std::optional<std::pair<SyncMaintenanceActivityMode, std::uint64_t>> appliedMode;
  // Zero means the refresh completes without touching a clock.
  std::chrono::milliseconds refreshDelay{0};  // on the test clock
  bool syncThrows = false;

  Platform::Async<void> performSync() override {
    // The line carries the `cloudSync` setting as it stands when the sync runs, so a test can tell
    // whether a change of the setting came before or after it. It is logged ahead of the throw, so
    // a failing sync leaves its line too.
    log->add("performSync cloudSync=" + std::string(Platform::Shared(SharedKeys::cloudSync).value() ? "true" : "false"));
    if (syncThrows) throw std::runtime_error("the network is down");
    co_return;
  }
  Platform::Async<void> refreshForegroundTaskGraph() override {
    log->add("refreshForegroundTaskGraph");
    if (refreshDelay.count() > 0) {
      // The clock is looked up here, at the call. `install` sets no continuous clock, so a test
      // that uses a delay has to provide its own. The log line is already written by then, which
      // shows a refresh that has begun but not finished.
      auto sleeping = Platform::Dependency<Platform::ContinuousClockKey>{}()->sleep(refreshDelay);
      co_await std::move(sleeping);
    }
  }
  Platform::Async<void> refreshForegroundEvents() override {
    log->add("refreshForegroundEvents");
    co_return;
  }
  Platform::Async<void> setMaintenanceActivityMode(SyncMaintenanceActivityMode mode, std::uint64_t sequence) override {
    log->add(fmt::format("setMaintenanceActivityMode {} #{}", rawValue(mode), sequence));
    const std::lock_guard lock(modeMutex);
    // An equal number is accepted as well. After #5, a late #4 is logged but leaves the mode
    // alone, while another #5 or a #6 replaces it.
    if (!appliedMode || sequence >= appliedMode->second) appliedMode = std::pair(mode, sequence);
    co_return;
  }
  Platform::Async<void> syncLocalChanges() override {
    log->add("syncLocalChanges");
    co_return;
  }
  std::optional<SyncMaintenanceActivityMode> maintenanceActivityMode() const override {
    const std::lock_guard lock(modeMutex);
    return appliedMode ? std::optional(appliedMode->first) : std::nullopt;
  }
};

struct RecordingCoordinator final : AppOpenMaintenanceCoordinator {
  // Null until `ShellFakes` assigns the common log; the coordinator, tracker, auth and cloud fakes
  // need that before their first logged call.
  std::shared_ptr<ShellLog> log;
  Platform::Async<Outcome> runOnAppOpen(DataManager, Platform::Date now) override {
    log->add(fmt::format("runOnAppOpen at {}", now.timeIntervalSinceReferenceDate()));
    co_return Outcome{};
  }
};

struct RecordingTracker final : AppTracker {
  std::shared_ptr<ShellLog> log;
  // Only the event's raw value is kept; the properties are dropped, so tests cannot check them
  // through the log.
  void trackEvent(Event event, const Properties&) const override { log->add("track " + std::string(rawValue(event))); }
};

// Signed in as `userID`, or signed out when it is empty.
struct RecordingAuth final : FirebaseAuthClient {
  std::shared_ptr<ShellLog> log;
  std::string userID;
  Platform::Async<std::optional<std::string>> currentUserID() const override {
    // Answers without logging, so lookups of the user do not disturb the expected sequence of
    // calls.
    co_return userID.empty() ? std::nullopt : std::optional(userID);
  }
  Platform::Async<void> startAuthStateListener() const override {
    log->add("startAuthStateListener");
    co_return;
  }
  Platform::Async<AuthState> refreshAuthState() const override {
    log->add("refreshAuthState");
    // Starts from the signed-out state and fills it in only for a non-empty `userID`.
    AuthState state = AuthState::signedOut();
    if (!userID.empty()) {
      state.authenticationState = AuthenticationState::authenticated;
      state.user.id = userID;
      state.user.userID = userID;
    }
    // The shared state is written before the result is returned, so whoever awaits this call finds
    // `authState` already matching it.
    Platform::Shared(SharedKeys::authState).set(state);
    co_return state;
  }
};

// Records the account listeners' attachment; the shell starts no other cloud step.
struct RecordingSyncCloud final : SyncCloud {
  std::shared_ptr<ShellLog> log;
  // This step and the other unlogged ones below complete at once and leave no trace in the log.
  Platform::Async<void> syncTaskGraph() const override { co_return; }
  Platform::Async<void> syncFromFirestore() const override { co_return; }
  Platform::Async<void> startCloudSyncListeners() const override { co_return; }
  Platform::Async<void> startAccountListeners() const override {
    log->add("startAccountListeners");
    co_return;
  }
  Platform::Async<void> queryCollection(Collection) const override { co_return; }
  Platform::Async<void> fetchAIServiceKey() const override { co_return; }
  Platform::Async<void> syncLocalStreak() const override { co_return; }
};

struct ShellFakes {
  static constexpr double now = 780'000'000;
  // Must stay the first of the shared members: they are initialised in order of declaration, and
  // each lambda below copies this pointer into its fake.
  std::shared_ptr<ShellLog> log = std::make_shared<ShellLog>();
  std::shared_ptr<RecordingSyncManager> sync = [this] {
    auto s = std::make_shared<RecordingSyncManager>();
    s->log = log;
    return s;
  }();
  std::shared_ptr<RecordingCoordinator> coordinator = [this] {
    auto c = std::make_shared<RecordingCoordinator>();
    c->log = log;
    return c;
  }();
  std::shared_ptr<RecordingTracker> tracker = [this] {
    auto t = std::make_shared<RecordingTracker>();
    t->log = log;
    return t;
  }();
  std::shared_ptr<RecordingAuth> auth = [this] {
    auto a = std::make_shared<RecordingAuth>();
    a->log = log;
    return a;
  }();

  std::shared_ptr<RecordingSyncCloud> cloud = [this] {
    auto c = std::make_shared<RecordingSyncCloud>();
    c->log = log;
    return c;
  }();

  // The keys get the same objects the struct points to, so a field changed through `sync` or
  // `auth` after this call still takes effect.
  void install(Platform::DependencyValues& values) const {
    values.set<SyncManagerKey>(sync);
    values.set<SyncCloudKey>(cloud);
    values.set<AppOpenMaintenanceKey>(coordinator);
    values.set<AppTrackerKey>(tracker);
    values.set<FirebaseAuthClientKey>(auth);
    // A constant date makes the time written by `runOnAppOpen` the same on each run.
    values.set<Platform::DateKey>(Platform::DateGenerator::constant(Platform::Date(now)));
  }
};

}  // namespace Vorna::Testing
