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

  void signIn() {
    GoogleServiceInfo info;
    info.apiKey = "vorna-fake-cloud";
    info.projectID = documents.projectID();
    info.authURL = info.tokenURL = info.storageURL = server.baseURL();
    info.databaseURL = documents.url();
    info.storageBucket = "vorna-fake-cloud";
    platform = std::make_shared<const CloudPlatform>(
        CloudPlatform::make(info, std::make_shared<Platform::HttpClient>(), std::make_shared<Platform::InMemoryKeychain>(), clock));
    if (!server.state().userByEmail(email)) server.state().addUser(email, password);
    Platform::Testing::run(platform->auth->signIn(email, password));
  }

  std::string problem() const { return Platform::Shared(SharedKeys::cloudSyncProblem).value(); }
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

}  // namespace
}  // namespace Vorna::CloudTesting
