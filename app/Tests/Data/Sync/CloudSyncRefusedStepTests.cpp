// Uploads that went wrong leave nothing counted unsent once the cloud holds what the store holds:
// a user's step (a deletion into the trash, a completion) whose upload a full disk refuses is
// taken back whole, marks included, and a new task whose upload's answer a restart lost is no
// longer counted once the cloud shows it. Two computers of one account on the local fake of the
// cloud platform, as in CloudSyncEngineTests.

#include "app/Tests/Data/Sync/CloudSyncFixture.hpp"

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <string>

#include "app/Sources/Data/Firebase/FirestoreClients/UnsentRecords.hpp"
#include "platform/Tests/Cloud/FullDiskEnvironment.hpp"

namespace Vorna::CloudTesting {
namespace {

using Method = Platform::CloudTest::CloudTestDatabase::Method;

struct RefusedStep {
  const char* name;
  std::function<Platform::Async<void>(const DataManager&)> step;
};

struct ARefusedStep : CloudSyncEngineTest, ::testing::WithParamInterface<RefusedStep> {
  std::shared_ptr<Platform::CloudTesting::FullDiskEnvironment> disk =
      std::make_shared<Platform::CloudTesting::FullDiskEnvironment>();

  // The laptop's cloud client opened again with its store on `disk`.
  void reopenLaptopsCloudOnTheDisk() {
    {
      const Platform::DependencyScope scope(laptop.values);
      Platform::Dependency<FirestoreClientKey>{}()->detachListeners();
    }
    laptop.database->terminate();
    laptop.database = std::make_shared<Platform::Cloud::Database>(
        Platform::Cloud::DatabaseSettings{documents.url(), documents.projectID(), folder.path() / "laptop-on-a-disk",
                                          disk.get()},
        clock);
    laptop.database->signIn(Platform::Cloud::Database::userOf(auth, uid));
    laptop.values = valuesFor(laptop.database);
    laptop.values.set<SwiftDataKey>(laptop.store);
    const Platform::DependencyScope scope(laptop.values);
    laptop.values.set<FirestoreClientKey>(std::make_shared<const FirestoreClient>(FirestoreClient::live()));
  }
  void TearDown() override {
    disk->free();
    CloudSyncEngineTest::TearDown();
  }
};

TEST_P(ARefusedStep, LeavesNothingCountedUnsent) {
  const auto desks = stores(desk);
  const auto laptops = stores(laptop);
  on(desk, [&] { return desks.taskDB->addTask("T1", inboxTask("T1", "Water the plants"), "inbox", std::nullopt, false); });
  flush(desk);
  reopenLaptopsCloudOnTheDisk();
  on(laptop, [this] { return laptop.sync->performSync(); });
  ASSERT_TRUE(stores(laptop, "T1", [](const ZelCore::TaskDo& task) { return task.title == "Water the plants"; }));
  const auto before = *run(laptop.store->fetchTask("T1"));
  ASSERT_EQ(on(laptop, [] { return UnsentRecords::count(); }), 0U);

  disk->fill();
  EXPECT_THROW(on(laptop, [&] { return GetParam().step(laptops); }), Platform::Cloud::CloudError);
  disk->free();
  const auto after = run(laptop.store->fetchTask("T1"));
  ASSERT_TRUE(after);
  EXPECT_EQ(after->updatedAt, before.updatedAt) << "the store kept the refused step";

  // Both computers send and hear everything: the laptop holds what the cloud holds.
  for (int round = 0; round < 2; ++round) {
    for (Computer* computer : {&desk, &laptop}) {
      on(*computer, [computer] { return computer->sync->performSync(); });
      flush(*computer);
    }
  }
  EXPECT_EQ(cloudTitle("T1"), "Water the plants");
  EXPECT_EQ(on(laptop, [] { return UnsentRecords::count(); }), 0U)
      << "a sign-out would ask about an edit no store keeps";
  EXPECT_FALSE(laptop.store->editMarks().stamp("task", "T1")) << "T1 stays marked edited";
}

INSTANTIATE_TEST_SUITE_P(
    CloudSyncEngineTest, ARefusedStep,
    ::testing::Values(
        RefusedStep{"DeletionIntoTheTrash", [](const DataManager& data) { return data.taskDB->deleteTask("T1"); }},
        RefusedStep{"DeletionsIntoTheTrash", [](const DataManager& data) { return data.taskDB->deleteTasks({"T1"}); }},
        RefusedStep{"Completion", [](const DataManager& data) { return data.taskDB->setCompletion("T1"); }}),
    [](const ::testing::TestParamInfo<RefusedStep>& info) { return std::string(info.param.name); });

// A new task carries no stamp of its own; its upload was still queued when the program ended, and
// the next start sent it.
TEST_F(CloudSyncEngineTest, ANewTaskSentAfterARestartIsNoLongerCountedUnsent) {
  const auto laptops = stores(laptop);
  documents.failNext(Method::commit, Platform::Cloud::CloudError::Code::unavailable, 1'000'000);
  on(laptop, [&] { return laptops.taskDB->addTask("T2", inboxTask("T2", "Call the plumber"), "inbox", std::nullopt, false); });
  ASSERT_FALSE(run(laptop.store->fetchTask("T2"))->updatedAt);
  {
    const Platform::DependencyScope scope(laptop.values);
    Platform::Dependency<FirestoreClientKey>{}()->detachListeners();
  }
  laptop.database->terminate();
  documents.failNext(Method::commit, Platform::Cloud::CloudError::Code::unavailable, 0);
  laptop.database = openDatabase("laptop");
  laptop.values = valuesFor(laptop.database);
  laptop.values.set<SwiftDataKey>(laptop.store);
  {
    const Platform::DependencyScope scope(laptop.values);
    laptop.values.set<FirestoreClientKey>(std::make_shared<const FirestoreClient>(FirestoreClient::live()));
  }
  for (int round = 0; round < 2; ++round) {
    on(laptop, [this] { return laptop.sync->performSync(); });
    flush(laptop);
  }
  ASSERT_EQ(cloudTitle("T2"), "Call the plumber");
  EXPECT_EQ(on(laptop, [] { return UnsentRecords::count(); }), 0U) << "a sign-out would ask about a task the cloud holds";
}

}  // namespace
}  // namespace Vorna::CloudTesting
