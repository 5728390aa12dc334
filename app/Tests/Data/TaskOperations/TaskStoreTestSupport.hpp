/*
 * Gives store tests a full set of dependencies they can steer and inspect. The fixture's
 * constructor puts its fakes into the dependency values and makes these the process default; its
 * destructor puts the earlier ones back. A test seeds tasks, runs a store operation to its end
 * through await(), then compares the stored record, the shared "allTasks" and the logged calls.
 * Failures are staged by naming ids or paths in the fakes before the operation runs.
 */
#pragma once

// A task store over an in-memory local store on the test loop, with recording cloud clients,
// storage, sign-in and analytics, and a clock that moves one second at every reading. Every call of
// the recording fakes is written to one log, so tests can assert the order of calls.

#include <gtest/gtest.h>

#include "platform/Base/Format.hpp"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Firebase/Storage/StorageClient.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDSchemaV1.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Intents/WidgetCenter.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace Vorna::Testing {

struct CallLog {
  std::mutex mutex;
  std::vector<std::string> calls;
  void add(std::string call) {
    const std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
  }
  // Empties the log as it returns it, so the next check sees just the calls made since.
  std::vector<std::string> take() {
    const std::lock_guard lock(mutex);
    return std::exchange(calls, {});
  }
};

// A task without a stamp logs as "none", as in "upload N@none".
inline std::string stamp(const std::optional<Platform::Date>& date) {
  return date ? fmt::format("{}", date->timeIntervalSinceReferenceDate()) : "none";
}

// log must be set before the first call, since the methods use it directly. A refused upload is
// logged before it throws, so a test sees the attempt as well as the failure.
struct RecordingTaskCloud final : TaskFirestoreClient {
  std::shared_ptr<CallLog> log;
  std::set<std::string> held;          // ids whose cloud document exists
  std::set<std::string> failUploads;   // ids whose upload fails
  Platform::Async<void> uploadTask(ZelCore::TaskDo task) const override {
    log->add("upload " + task.id + "@" + stamp(task.updatedAt));
    if (failUploads.contains(task.id)) throw std::runtime_error("upload failed");
    co_return;
  }
  Platform::Async<void> uploadIndex(std::string id, std::int64_t index) const override {
    log->add(fmt::format("uploadIndex {} {}", id, index));
    if (failUploads.contains(id)) throw std::runtime_error("upload failed");
    co_return;
  }
  // Answers whether the cloud holds the id: the copy has nothing but its id filled in, so the
  // other fields say nothing about what was uploaded.
  Platform::Async<std::optional<ZelCore::TaskDo>> fetchTask(std::string id) const override {
    log->add("cloudFetch " + id);
    if (!held.contains(id)) co_return std::nullopt;
    ZelCore::TaskDo copy;
    copy.id = id;
    co_return copy;
  }
  // held stays as it was, so a later fetch still finds the document if the test listed its id
  // there.
  Platform::Async<void> deleteTask(std::string id) const override {
    log->add("cloudDelete " + id);
    co_return;
  }
};

struct RecordingStreakCloud final : StreakFirestoreClient {
  std::shared_ptr<CallLog> log;
  Platform::Async<void> uploadStreak(Streak streak) const override {
    log->add(fmt::format("uploadStreak {}", streak.currentCount));
    co_return;
  }
  Platform::Async<void> uploadDailyProgress(DailyProgress progress) const override {
    log->add(fmt::format("uploadProgress {}", progress.tasksCompleted));
    co_return;
  }
};

struct RecordingUserCloud final : UserInfoFirestoreClient {
  std::shared_ptr<CallLog> log;
  // Awaited by each upload before it ends: what else runs while an upload is on its way.
  std::function<Platform::Async<void>()> whileUploading;
  Platform::Async<void> uploadUserInfo(UserInfo info) const override {
    log->add(fmt::format("uploadUser {}", info.completedTasks.value_or(-1)));
    // A coroutine lambda keeps its captures in the function object, not in its own frame, so
    // whileUploading must not be replaced until the upload has ended.
    if (whileUploading) {
      auto running = whileUploading();
      co_await std::move(running);
    }
  }
};

struct RecordingStorage final : StorageClient {
  std::shared_ptr<CallLog> log;
  // Full object paths, such as "users/U/tasks/F/attachments/a2", not attachment ids.
  std::set<std::string> failing;
  Platform::Async<void> deleteObject(std::string path) const override {
    log->add("storageDelete " + path);
    if (failing.contains(path)) throw std::runtime_error("storage failed");
    co_return;
  }
};

struct FixedAuth final : FirebaseAuthClient {
  // Empty means nobody is signed in. refreshAuthState answers signed out whatever is set here.
  std::optional<std::string> user;
  Platform::Async<std::optional<std::string>> currentUserID() const override { co_return user; }
  Platform::Async<void> startAuthStateListener() const override { co_return; }
  Platform::Async<AuthState> refreshAuthState() const override { co_return AuthState::signedOut(); }
};

struct RecordingTracker final : AppTracker {
  std::shared_ptr<CallLog> log;
  void trackEvent(Event event, const Properties& properties) const override {
    // Notes that properties were sent but not which ones, so their contents cannot be checked
    // through the log.
    log->add("track " + std::string(rawValue(event)) + (properties.empty() ? "" : " with properties"));
  }
};

// Members are built in the order written and destroyed in reverse, so home and loop exist before
// the database and outlive both it and the store.
struct TaskStoreFixture : testing::Test {
  static constexpr double startSeconds = 700'000'000;

  Platform::SharedTesting::TemporaryHome home;
  Platform::TestMainLoop loop;
  std::shared_ptr<ModelActorDatabase> db =
      std::make_shared<ModelActorDatabase>(Platform::ModelContainer(SDSchemaV1::schema(), Platform::ModelConfiguration::inMemory()));
  std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
  std::shared_ptr<RecordingTaskCloud> taskCloud = std::make_shared<RecordingTaskCloud>();
  std::shared_ptr<RecordingUserCloud> userCloud = std::make_shared<RecordingUserCloud>();
  std::shared_ptr<RecordingStorage> storage = std::make_shared<RecordingStorage>();
  std::shared_ptr<FixedAuth> auth = std::make_shared<FixedAuth>();
  std::shared_ptr<Platform::WidgetCenter> widgets = std::make_shared<Platform::WidgetCenter>();
  // Seconds since the start; every reading of `date` adds one.
  std::shared_ptr<std::atomic<int>> ticks = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<Platform::TestClock> clock = std::make_shared<Platform::TestClock>();
  TaskDatabase tasks;

  TaskStoreFixture() {
    taskCloud->log = storage->log = log;
    auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::test);
    values.set<SwiftDataKey>(db);
    // The lambda shares ownership of the counter, so it does not depend on the fixture's lifetime.
    // The counter goes up before it is added, so the first reading is at(1), and at(0) lies before
    // any reading.
    values.set<Platform::DateKey>(Platform::DateGenerator([ticks = ticks] {
      return Platform::Date(startSeconds + ++*ticks);
    }));
    auto streakCloud = std::make_shared<RecordingStreakCloud>();
    streakCloud->log = log;
    userCloud->log = log;
    values.set<FirestoreClientKey>(std::make_shared<const FirestoreClient>(
        FirestoreClient{.taskClient = taskCloud, .streakClient = streakCloud, .userClient = userCloud}));
    values.set<StorageClientKey>(storage);
    values.set<FirebaseAuthClientKey>(auth);
    auto tracker = std::make_shared<RecordingTracker>();
    tracker->log = log;
    values.set<AppTrackerKey>(tracker);
    values.set<Platform::WidgetCenterKey>(widgets);
    // Warnings clear themselves on this clock; it moves only when a test moves it.
    values.set<Platform::ContinuousClockKey>(clock);
    // Must be saved before the next line replaces it, or the destructor would put these fakes back
    // and later tests would inherit them.
    previous_ = Platform::DependencyValues::processDefault();
    Platform::DependencyValues::setProcessDefault(values);
  }
  ~TaskStoreFixture() override { Platform::DependencyValues::setProcessDefault(*previous_); }

  // The moment the clock shows after `n` readings.
  static Platform::Date at(int n) { return Platform::Date(startSeconds + n); }

  template <class T>
  T await(Platform::Async<T> op) {
    // Runs the loop until the operation ends, so test bodies stay ordinary code; an exception from
    // the operation comes out here, where EXPECT_THROW can catch it.
    return loop.runToCompletion(std::move(op));
  }

  // Stores the task (saved) and puts it into "allTasks", as a loaded store would hold it.
  void seed(const ZelCore::TaskDo& task) {
    // Goes straight to the database, past TaskDatabase, so seeding leaves no uploads or events in
    // the log.
    await(db->addTask(task));
    Platform::Shared(SharedKeys::allTasks).upsert(task);
  }
  void seedProject(std::string id) {
    // id is passed twice and therefore copied: arguments are evaluated in no fixed order, so a
    // move could empty it before the other use.
    await(db->addProject(ZelCore::Project("", false, "", std::nullopt, "", "", id, 0, false, false, "", {}, id)));
  }
  void seedSection(std::string id, std::string projectID) {
    await(db->addSection(ZelCore::ProjectSection("", false, std::move(id), 0, false, std::move(projectID), "S")));
  }
  std::optional<ZelCore::TaskDo> stored(std::string id) { return await(db->fetchTask(std::move(id))); }
  // The stored record's own flag: a task converted from a record always reads as changed.
  bool storedHadChanges(std::string id) {
    // An id without a record gives false too, the same as an unchanged one.
    return await(db->run([id = std::move(id)](Platform::ModelContext& context) {
      const auto records = context.fetch(Platform::FetchDescriptor<Vorna::SDTaskDo>(Platform::Property("id") == id));
      return !records.empty() && records.front().hadChanges;
    }));
  }
  std::optional<ZelCore::TaskDo> cached(const std::string& id) {
    const auto all = Platform::Shared(SharedKeys::allTasks).value();
    // Points into the local snapshot, so the task is copied out before the function returns.
    const auto* found = all.find(id);
    return found ? std::optional(*found) : std::nullopt;
  }

  static ZelCore::TaskDo makeTask(std::string id, std::string project = "inbox", std::string section = "",
                                  std::int64_t index = 0) {
    ZelCore::TaskDo::Fields fields;
    fields.id = std::move(id);
    fields.projectID = project;
    // An empty section means the project's own list, whose section id is the project's id:
    // makeTask("A") gives inbox/inbox.
    fields.sectionID = section.empty() ? project : section;
    fields.index = index;
    fields.title = "Task " + fields.id;
    // This is 100,000,000 seconds before startSeconds, so a task is created well before the
    // clock's first reading.
    fields.creationDate = Platform::Date(600'000'000);
    return ZelCore::TaskDo(std::move(fields));
  }

 private:
  // Empty until the constructor's body fills it; the destructor relies on that having happened.
  std::optional<Platform::DependencyValues> previous_;
};

}  // namespace Vorna::Testing
