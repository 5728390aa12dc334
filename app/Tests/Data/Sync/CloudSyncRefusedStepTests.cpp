// A user's step (a deletion into the trash, a completion) whose upload a full disk refuses is
// taken back whole: the store keeps what it held, and no record stays counted unsent
// for an edit that no store keeps. Two computers of one account on the local fake of the cloud
// platform, as in CloudSyncEngineTests; the laptop's cloud store is on a disk that fills.

#include "app/Tests/Data/Sync/CloudSyncFixture.hpp"

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <string>

#include "app/Sources/Data/Firebase/FirestoreClients/UnsentRecords.hpp"
#include "platform/Tests/Cloud/FullDiskEnvironment.hpp"

namespace Vorna::CloudTesting {
namespace {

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

}  // namespace
}  // namespace Vorna::CloudTesting
