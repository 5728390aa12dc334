// The cloud platform's clients as the program makes them: the database follows the identity
// client's sign-ins, and a store that cannot be opened leaves cloud sync unavailable, saying why,
// instead of ending the program.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "app/Sources/Data/Firebase/CloudPlatform.hpp"
#include "app/Sources/Data/Firebase/CloudSyncProblemKey.hpp"
#include "app/Sources/Data/Models/GoogleServiceInfo.hpp"
#include "app/Tests/Data/Firebase/CloudClientTestSupport.hpp"
#include "platform/Base/AppPaths.hpp"
#include "platform/Cloud/Auth.hpp"
#include "platform/Cloud/Database.hpp"
#include "platform/Cloud/LocalStore.hpp"
#include "platform/Log/LogRecorder.hpp"

namespace Vorna::CloudTesting {
namespace {

struct CloudPlatformTests : ::testing::Test {
  Platform::SharedTesting::TemporaryHome home;
  Platform::CloudTestServer server;
  Platform::CloudTest::CloudTestDatabase documents{server.sharedState()};
  std::shared_ptr<Platform::TestClock> clock = std::make_shared<Platform::TestClock>();
  std::shared_ptr<const CloudPlatform> platform;

  std::filesystem::path storesFolder() const { return Platform::AppPaths::dataDirectory() / "cloud" / documents.projectID(); }

  // Signs in with a file where the cloud stores' folder goes.
  void signInWithTheStoreBlocked() {
    std::filesystem::create_directories(storesFolder().parent_path());
    std::ofstream(storesFolder()) << "a file where the cloud stores go";
    signIn();
  }

  std::string problem() const { return Platform::Shared(SharedKeys::cloudSyncProblem).value(); }

  GoogleServiceInfo info() const {
    GoogleServiceInfo info;
    info.apiKey = "vorna-fake-cloud";
    info.projectID = documents.projectID();
    info.authURL = info.tokenURL = info.storageURL = server.baseURL();
    info.databaseURL = documents.url();
    info.storageBucket = "vorna-fake-cloud";
    return info;
  }
  // The program's clients as a start makes them.
  std::shared_ptr<const CloudPlatform> start() {
    return std::make_shared<const CloudPlatform>(
        CloudPlatform::make(info(), std::make_shared<Platform::HttpClient>(), std::make_shared<Platform::InMemoryKeychain>(), clock));
  }
  // The identity client tells its listeners on the pool, so the database follows a sign-in a
  // moment after the sign-in returns: the write waits for that.
  static bool setOnceFollowed(Platform::Cloud::Database& database, const DocPath& path, const Map& fields) {
    return eventually([&] {
      try {
        Platform::Testing::run(database.set(path, fields));
        return true;
      } catch (const Platform::Cloud::CloudError& error) {
        if (error.code() != Platform::Cloud::CloudError::Code::unauthenticated) throw;
        return false;
      }
    });
  }
  void signIn() {
    platform = start();
    if (!server.state().userByEmail(email)) server.state().addUser(email, password);
    Platform::Testing::run(platform->auth->signIn(email, password));
  }
};

// The identity client's listener runs on the pool, where a throw ends the process.
TEST_F(CloudPlatformTests, AStoreThatCannotBeOpenedAtSignInDoesNotEndTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        signInWithTheStoreBlocked();
        eventually([&] { return !problem().empty(); }, 10s);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(CloudPlatformTests, AStoreThatCannotBeOpenedSaysWhyAndOpensAtTheNextActivation) {
  signInWithTheStoreBlocked();
  ASSERT_TRUE(eventually([&] { return !problem().empty(); }));
  EXPECT_THAT(problem(), ::testing::StartsWith("Cloud sync is unavailable. The cloud store folder cannot be made"));
  platform->retryUnavailableStore();
  EXPECT_FALSE(problem().empty()) << "the folder is still blocked";

  std::filesystem::remove(storesFolder());
  platform->retryUnavailableStore();
  EXPECT_EQ(problem(), "");
  const auto uid = platform->auth->currentUser()->uid;
  Platform::Testing::run(platform->database->set(DocPath("tasks", "a"), Map{{"userID", uid}, {"title", "A"}}));
  EXPECT_TRUE(Platform::Testing::run(platform->database->waitForPendingWrites(30s)));
  EXPECT_TRUE(documents.document(DocPath("tasks", "a")));
}

// The sync line names the stores' folder without the user's id, and the log keeps the words,
// which name the data folder, private.
TEST_F(CloudPlatformTests, AStoreThatCannotBeOpenedNamesNeitherTheUserNorTheirFolderInPublic) {
  const auto uid = server.state().addUser(email, password).uid;
  Platform::Cloud::LocalStore elsewhere(storesFolder() / uid);  // the store open in another program
  Platform::LogRecorder logs;
  signIn();
  ASSERT_TRUE(eventually([&] { return !problem().empty(); }));
  EXPECT_THAT(problem(), ::testing::StartsWith("Cloud sync is unavailable. The local store is open elsewhere"));
  EXPECT_THAT(problem(), ::testing::Not(::testing::HasSubstr(uid)));
  for (const auto& entry : logs.entries()) {
    EXPECT_THAT(entry.message, ::testing::Not(::testing::HasSubstr(uid)));
    EXPECT_THAT(entry.message, ::testing::Not(::testing::HasSubstr(Platform::AppPaths::dataDirectory().string())));
  }
}

// A sign-out while the user's store could not be opened (here another client holds it open, as a
// full disk at the start leaves it unopened) removes the store all the same, with its queue: the
// same user's next sign-in sends nothing of the session the user ended. Before, only a store that
// had opened was removed, and the next sign-in sent the old writes.
TEST_F(CloudPlatformTests, ASignOutRemovesTheStoreThatCouldNotBeOpened) {
  server.state().addUser(email, password);
  using Method = Platform::CloudTest::CloudTestDatabase::Method;
  documents.failNext(Method::commit, Platform::Cloud::CloudError::Code::unavailable, 1000);
  std::string uid;
  {
    const auto first = start();
    Platform::Testing::run(first->auth->signIn(email, password));
    uid = first->auth->currentUser()->uid;
    ASSERT_TRUE(setOnceFollowed(*first->database, DocPath("tasks", "old"), Map{{"userID", uid}, {"title", "Old"}}));
    ASSERT_EQ(first->database->pendingWriteCount(), 1U);
  }  // the program ends, the write still queued
  ASSERT_TRUE(std::filesystem::exists(storesFolder() / uid));

  const auto platform = start();
  {
    Platform::Cloud::Database holder(
        Platform::Cloud::DatabaseSettings{"http://127.0.0.1:9", documents.projectID(), Platform::AppPaths::dataDirectory()},
        clock);
    holder.signIn(Platform::Cloud::Database::userOf(platform->auth, uid));
    Platform::Testing::run(platform->auth->signIn(email, password));
    ASSERT_TRUE(eventually([&] { return !problem().empty(); })) << "the store opened";
  }
  platform->auth->signOut();
  EXPECT_TRUE(eventually([&] { return !std::filesystem::exists(storesFolder() / uid); })) << "the store stayed";

  documents.failNext(Method::commit, Platform::Cloud::CloudError::Code::unavailable, 0);
  Platform::Testing::run(platform->auth->signIn(email, password));
  ASSERT_TRUE(eventually([&] { return problem().empty(); }));
  ASSERT_TRUE(setOnceFollowed(*platform->database, DocPath("tasks", "new"), Map{{"userID", uid}, {"title", "New"}}));
  EXPECT_TRUE(Platform::Testing::run(platform->database->waitForPendingWrites(30s)));
  EXPECT_TRUE(documents.document(DocPath("tasks", "new")));
  EXPECT_FALSE(documents.document(DocPath("tasks", "old"))) << "the next sign-in sent the ended session's write";
}

// A store a sign-out could not remove is listed beside the stores and removed at the next start.
TEST_F(CloudPlatformTests, AStoreASignOutCouldNotRemoveGoesAtTheNextStart) {
  const auto folder = storesFolder() / "u-earlier";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "LOG") << "a store left behind";
  std::ofstream(Platform::AppPaths::dataDirectory() / "cloudStoresToRemove.json") << R"(["u-earlier"])";
  const auto platform = start();
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_FALSE(std::filesystem::exists(Platform::AppPaths::dataDirectory() / "cloudStoresToRemove.json"));
}

}  // namespace
}  // namespace Vorna::CloudTesting
