/*
 * Starts the cloud listeners, wipes the workspace through the settings feature, then checks that a
 * later change from elsewhere stays out. Remote changes are put straight into the test server's
 * documents, so they reach this device only through its listeners. The first record must arrive
 * before the wipe runs, and the second is written only after the wipe has finished. Both the local
 * store and the shared task list are checked.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManagerKey.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClientKey.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TaskDocument.hpp"
#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/TaskUtils/TaskReminderScheduler.hpp"
#include "app/Sources/Data/TaskUtils/TaskReminderSchedulerKey.hpp"
#include "app/Sources/Settings/DataAndSync/DataAndSyncFeature.hpp"
#include "app/Tests/Data/Firebase/CloudClientTestSupport.hpp"
#include "platform/Feature/TestStore.hpp"

namespace Vorna::CloudTesting {
namespace {

struct SilentReminders final : TaskReminderScheduler {
  void add(Platform::NotificationRequest) const override {}
  void removePending(std::vector<std::string>) const override {}
  std::vector<Platform::NotificationRequest> pendingRequests() const override { return {}; }
};

ZelCore::TaskDo remoteTask(const std::string& id) {
  ZelCore::TaskDo::Fields fields;
  fields.id = id;
  fields.title = "From the laptop " + id;
  fields.projectID = "inbox";
  fields.creationDate = Platform::Date(799'000'000);
  fields.updatedAt = Platform::Date(800'000'000);
  return ZelCore::TaskDo(fields);
}

struct DataWipeCloud : CloudAccountFixture {
  // The task is taken by value, so sealing its texts leaves the caller's copy readable. The owner
  // is set to the signed-in user before the document is encoded.
  void putRemote(ZelCore::TaskDo task) {
    task.encryptFields(recoveryCode);
    task.userID = uid;
    documents.putDocument(DocPath("tasks", task.id), TaskDocument::encode(task));
  }
  bool shared(const std::string& id) { return Platform::Shared{SharedKeys::allTasks}.value().find(id) != nullptr; }
};

// The wipe detaches this device's cloud listeners: a change another device makes once it has
// begun never lands in the emptied workspace.
TEST_F(DataWipeCloud, aRemoteChangeAfterTheWipeBeganDoesNotLand) {
  const auto facade = Platform::Dependency<FirestoreClientKey>{}();
  run(facade->startCloudSyncListeners());
  putRemote(remoteTask("before"));
  // Without this arrival, the absence of "after" at the end would prove nothing, since a listener
  // that never worked would pass too.
  ASSERT_TRUE(eventually([&] { return shared("before"); })) << "the listener hears the other device";

  (void)Platform::Dependency<EventCacheManagerKey>{}();
  (void)Platform::Dependency<DataManagerKey>{}();
  auto undoCleared = std::make_shared<std::atomic<bool>>(false);
  {
    Platform::TestStore<DataAndSyncFeature> wipe{DataAndSyncFeature::State{}, [this, undoCleared](auto& deps) {
                                                   // The fixture's values are copied in first because
                                                   // the assignment replaces the whole set; done last,
                                                   // it would drop the two overrides below.
                                                   deps = values;
                                                   deps.template set<TaskReminderSchedulerKey>(std::make_shared<SilentReminders>());
                                                   deps.template set<ClearUndoHistoryKey>([undoCleared] { *undoCleared = true; });
                                                 }};
    wipe.send(DataAndSyncFeature::DeleteTapped{}, [](auto& s) { s.showDeleteConfirmation = true; });
    wipe.send(DataAndSyncFeature::DeleteConfirmed{}, [](auto& s) { s.showDeleteConfirmation = false; });
    // The wipe's last step clears the undo history; the store's database answers on its own thread.
    ASSERT_TRUE(eventually([&] {
      // Each poll drives the store again, since an answer from the database thread may have queued
      // more work since the last one.
      wipe.runUntilIdle();
      return undoCleared->load();
    }));
    wipe.runUntilIdle();
  }
  EXPECT_FALSE(run(store->fetchTask("before")));
  EXPECT_FALSE(Platform::Shared{SharedKeys::cloudSync}.value());

  putRemote(remoteTask("after"));
  // Gives the change time to come through before the two checks for its absence.
  settle(*database);
  EXPECT_FALSE(run(store->fetchTask("after")));
  EXPECT_FALSE(shared("after"));
}

}  // namespace
}  // namespace Vorna::CloudTesting
