// The database signed in through the identity client, against both halves of the fake sharing one
// state: the tokens the web half signs open the database half, and a token the service stops
// taking is refreshed once.

#include "CloudTestSupport.hpp"

#include "platform/Cloud/Auth.hpp"
#include "platform/Cloud/Database.hpp"
#include "platform/CloudTestServer/CloudTestDatabase.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/TestSupport/TemporaryFolder.hpp"

namespace {

using namespace Platform;
using namespace Platform::Testing;
using namespace std::chrono_literals;

struct DatabaseSessionTests : CloudFixture {
  CloudTest::CloudTestDatabase databaseHalf{server.sharedState()};
  TemporaryFolder folder;
  // The database's own clock stands still: its deadlines never pass unless a test moves it.
  std::shared_ptr<TestClock> still = std::make_shared<TestClock>();
};

TEST_F(DatabaseSessionTests, TheIdentityClientsTokensOpenTheDatabaseAndAnEndedTokenIsRefreshedOnce) {
  auto auth = makeAuth();
  const auto ada = signInAda(*auth);
  Cloud::Database database({databaseHalf.url(), "vorna-fake-cloud", folder.path()}, still);
  database.signIn(Cloud::Database::userOf(auth, ada.uid));

  run(database.set(Cloud::DocPath("users", ada.uid), Cloud::Map{{"userID", ada.uid}, {"name", "Ada"}}));
  ASSERT_TRUE(run(database.waitForPendingWrites(30s)));
  EXPECT_EQ(databaseHalf.document(Cloud::DocPath("users", ada.uid))->at("name"), Cloud::Value("Ada"));

  // Every token handed out so far stops counting: the next commit is refused, the token refreshed
  // and the write sent again.
  server.state().expireIDTokens();
  run(database.set(Cloud::DocPath("users", ada.uid), Cloud::Map{{"userID", ada.uid}, {"name", "Ada L."}}));
  ASSERT_TRUE(run(database.waitForPendingWrites(30s)));
  EXPECT_EQ(databaseHalf.document(Cloud::DocPath("users", ada.uid))->at("name"), Cloud::Value("Ada L."));
  const auto read = run(database.get(Cloud::DocPath("users", ada.uid), Cloud::Source::server));
  EXPECT_FALSE(read.isFromCache);
  EXPECT_EQ(read.fields.at("name"), Cloud::Value("Ada L."));
}

TEST_F(DatabaseSessionTests, WithoutAnIdTokenNothingIsServed) {
  auto auth = makeAuth();
  const auto ada = signInAda(*auth);
  Cloud::Database database({databaseHalf.url(), "vorna-fake-cloud", folder.path()}, still);
  database.signIn({ada.uid, [](bool) { return std::string("not-a-token"); }});
  try {
    (void)run(database.get(Cloud::DocPath("users", ada.uid), Cloud::Source::server));
    ADD_FAILURE() << "served without a valid ID token";
  } catch (const Cloud::CloudError& error) {
    EXPECT_EQ(error.code(), Cloud::CloudError::Code::unauthenticated);
  }
}

}  // namespace
