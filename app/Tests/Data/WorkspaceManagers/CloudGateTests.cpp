#include <gtest/gtest.h>

#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreError.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Tests/Data/WorkspaceManagers/WorkspaceTestSupport.hpp"
#include "platform/Log/LogRecorder.hpp"

namespace {

using Vorna::Testing::WorkspaceFixture;

// The live workspace clients: silent while cloud sync is off; once it is on, a write without the
// recovery code fails (the area's writes nothing), and deletions with no cloud configured log.
// (With no cloud configured the day deletion logs too, never throwing.)
struct CloudGate : WorkspaceFixture {
  Vorna::FirestoreClient live = Vorna::FirestoreClient::live();
  void TearDown() override { Platform::Shared(Vorna::SharedKeys::cloudSync).set(false); }
};

TEST_F(CloudGate, ClosedSendsNothingAndOpenFailsUploadsAndLogsDeletions) {
  auth->user = "me";
  await(live.projectClient->uploadProject(makeProject("P")));
  EXPECT_FALSE(await(live.projectClient->fetchProject("P")));
  await(live.projectSectionClient->uploadSection(makeSection("S", "P")));
  await(live.areaClient->uploadArea(makeArea("A")));
  await(live.tagsClient->uploadTag(ZelCore::UserTag("t", "T", "FF0000", Platform::Date(1))));
  await(live.streakClient->deleteDailyProgresses(Platform::Date(0)));

  Platform::Shared(Vorna::SharedKeys::cloudSync).set(true);
  EXPECT_THROW(await(live.projectClient->uploadProject(makeProject("P"))), Vorna::FirestoreError);
  EXPECT_THROW(await(live.projectSectionClient->uploadSection(makeSection("S", "P"))), Vorna::FirestoreError);
  await(live.areaClient->uploadArea(makeArea("A")));
  EXPECT_THROW(await(live.tagsClient->uploadTag(ZelCore::UserTag("t", "T", "FF0000", Platform::Date(1)))),
               Vorna::FirestoreError);
  // The built-in lists never reach the cloud.
  await(live.projectClient->uploadProject(makeProject("inbox")));

  Platform::LogRecorder recorder;
  await(live.projectClient->deleteProject("P"));
  await(live.projectSectionClient->deleteSection("S"));
  await(live.areaClient->deleteArea("A"));
  ASSERT_EQ(recorder.entries("ProjectFirestoreClient").size(), 1u);
  EXPECT_TRUE(recorder.entries("ProjectFirestoreClient")[0].message.starts_with("Failed to delete Firestore project"));
  EXPECT_EQ(recorder.entries("ProjectSectionFirestoreClient").size(), 1u);
  EXPECT_EQ(recorder.entries("AreaFirestoreClient").size(), 1u);
  await(live.streakClient->deleteDailyProgresses(Platform::Date(0)));
  ASSERT_EQ(recorder.entries("StreakFirestoreClient").size(), 1u);
  EXPECT_TRUE(recorder.entries("StreakFirestoreClient")[0].message.starts_with("Failed to delete Firestore daily progress"));
}

}  // namespace
