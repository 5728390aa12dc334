#pragma once

// A task editor under test: the test store's loop and clock, a real task store over an in-memory
// local store, the recording cloud, storage, sign-in and analytics fakes of the task store's tests,
// one recording notification centre, and Berlin time in English with a pinned "now".

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Notifications/NotificationManager.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "app/Sources/TaskEditor/TaskEditorFeature.hpp"
#include "app/Tests/Data/TaskOperations/TaskStoreTestSupport.hpp"
#include "app/Tests/TaskEditor/TaskEditorTestCalendar.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Feature/FeatureTest.hpp"

namespace Vorna::Testing {

struct TaskEditorTest : Platform::FeatureTest {
  using F = TaskEditorFeature;
  using State = F::State;

  // Saturday 29 March 2025, 10:00 in Berlin: the next day springs forward at 02:00.
  Platform::Date now = berlinTime(2025, 3, 29, 10);

  std::shared_ptr<ModelActorDatabase> db = std::make_shared<ModelActorDatabase>(
      Platform::ModelContainer(SDSchemaV1::schema(), Platform::ModelConfiguration::inMemory()));
  std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
  std::shared_ptr<RecordingTaskCloud> taskCloud = std::make_shared<RecordingTaskCloud>();
  std::shared_ptr<RecordingStorage> storage = std::make_shared<RecordingStorage>();
  std::shared_ptr<FixedAuth> auth = std::make_shared<FixedAuth>();
  std::shared_ptr<RecordingTracker> tracker = std::make_shared<RecordingTracker>();
  std::shared_ptr<NotificationManager> notifications = NotificationManagerProvider::testValue();
  std::shared_ptr<Platform::WidgetCenter> widgets = std::make_shared<Platform::WidgetCenter>();

  TaskEditorTest() {
    Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier("Europe/Berlin"));
    Platform::Locale::setProcessDefault(Platform::Locale("en_US"));
    taskCloud->log = storage->log = tracker->log = log;
    auto values = Platform::DependencyValues::processDefault();
    install(values);
    Platform::DependencyValues::setProcessDefault(values);
  }
  ~TaskEditorTest() override {
    // A request still pending keeps the centre waiting on the test clock; none outlives the test.
    std::vector<std::string> ids;
    for (const auto& request : notifications->center()->pendingNotificationRequests()) ids.push_back(request.identifier);
    notifications->center()->removePendingNotificationRequests(ids);
    loop.runUntilIdle();
    Platform::TimeZone::setProcessDefault(std::nullopt);
    Platform::Locale::setProcessDefault(std::nullopt);
  }

  void install(Platform::DependencyValues& values) const {
    values.set<SwiftDataKey>(db);
    values.set<Platform::DateKey>(Platform::DateGenerator([this] { return now; }));
    auto streakCloud = std::make_shared<RecordingStreakCloud>();
    streakCloud->log = log;
    auto userCloud = std::make_shared<RecordingUserCloud>();
    userCloud->log = log;
    values.set<FirestoreClientKey>(std::make_shared<const FirestoreClient>(
        FirestoreClient{.taskClient = taskCloud, .streakClient = streakCloud, .userClient = userCloud}));
    values.set<StorageClientKey>(storage);
    values.set<FirebaseAuthClientKey>(auth);
    values.set<AppTrackerKey>(tracker);
    values.set<NotificationManagerProvider>(notifications);
    values.set<Platform::WidgetCenterKey>(widgets);
  }

  Platform::TestStore<F> editor(const ZelCore::TaskDo& task) {
    return testStore<F>(State(task), [this](Platform::DependencyValues& deps) { install(deps); });
  }

  static ZelCore::TaskDo makeTask(std::string id = "T1") { return TaskStoreFixture::makeTask(std::move(id)); }

  // Stored and in "allTasks", as a loaded store holds it.
  void seed(const ZelCore::TaskDo& task) {
    loop.runToCompletion(db->addTask(task));
    Platform::Shared(SharedKeys::allTasks).upsert(task);
  }
  std::optional<ZelCore::TaskDo> stored(const std::string& id) { return loop.runToCompletion(db->fetchTask(id)); }
  std::vector<Platform::NotificationRequest> pending() {
    loop.runUntilIdle();
    return notifications->center()->pendingNotificationRequests();
  }
  static void setFocus(std::optional<FieldType> field) { Platform::Shared(SharedKeys::focusedField).set(field); }
};

}  // namespace Vorna::Testing
