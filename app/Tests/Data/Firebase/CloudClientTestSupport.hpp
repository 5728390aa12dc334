#pragma once

// The live cloud clients against the local fake: one account signed in through the layer's
// identity client, its document database over the fake's database half, an in-memory local store
// and keyring, "authState" published and cloud sync on. What another device writes goes through
// `documents` (the fake's own commits) or through a second database of the same account.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Firebase/CloudPlatform.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/SwiftDataKey.hpp"
#include "app/Sources/Data/SwiftData/SDSchemaV1.hpp"
#include "platform/Cloud/Database.hpp"
#include "platform/CloudTestServer/CloudTestDatabase.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Keychain/KeychainKey.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"
#include "platform/TestSupport/TemporaryFolder.hpp"
#include "platform/Tests/Cloud/CloudTestSupport.hpp"

namespace Vorna::CloudTesting {

using namespace std::chrono_literals;
using Platform::Cloud::DocPath;
using Platform::Cloud::Map;

inline constexpr const char* email = "ada@example.com";
inline constexpr const char* password = "analytical-engine";
inline constexpr const char* recoveryCode = "Q7xk2PzR9mVw4TnB8cLd3HfY6gJs1aEu";

// The account as "authState" shows it: these tests publish the sign-in themselves instead of
// signing in through the account manager. A user whose code is not on this device is still
// signed in; nobody while authenticating.
class SharedStateAuthClient final : public FirebaseAuthClient {
 public:
  Platform::Async<std::optional<std::string>> currentUserID() const override {
    const auto state = Platform::Shared(SharedKeys::authState).value();
    if (!state || state->authenticationState == AuthenticationState::authenticating) co_return std::nullopt;
    const bool signedIn = state->authenticationState == AuthenticationState::authenticated || state->recoveryCode;
    if (!signedIn || state->user.userID.empty()) co_return std::nullopt;
    co_return state->user.userID;
  }
};

// Waits for a condition reached on the clients' own threads; a ceiling turns a hang into a failure.
inline bool eventually(const std::function<bool()>& condition, std::chrono::seconds ceiling = 20s) {
  const auto end = std::chrono::steady_clock::now() + ceiling;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// Whether an entry's message begins with `text` (arguments are redacted, so tests match the
// fixed words).
inline bool logged(const Platform::LogRecorder& logs, std::string_view text) {
  for (const auto& entry : logs.entries()) {
    if (entry.message.starts_with(text)) return true;
  }
  return false;
}

struct CloudAccountFixture : ::testing::Test {
  Platform::SharedTesting::TemporaryHome home;
  Platform::Testing::TemporaryFolder folder;
  Platform::CloudTestServer server;
  Platform::CloudTest::CloudTestDatabase documents{server.sharedState()};
  std::shared_ptr<Platform::HttpClient> http = std::make_shared<Platform::HttpClient>();
  std::shared_ptr<Platform::InMemoryKeychain> keychain = std::make_shared<Platform::InMemoryKeychain>();
  std::shared_ptr<Platform::TestClock> clock = std::make_shared<Platform::TestClock>();
  std::shared_ptr<Platform::Cloud::Auth> auth;
  std::shared_ptr<Platform::Cloud::Database> database;
  std::shared_ptr<Platform::Cloud::Storage> storage;
  std::shared_ptr<ModelActorDatabase> store = std::make_shared<ModelActorDatabase>(
      Platform::ModelContainer(SDSchemaV1::schema(), Platform::ModelConfiguration::inMemory()));
  std::string uid;
  Platform::DependencyValues values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::test);
  std::optional<Platform::DependencyValues> previous;

  Platform::Cloud::CloudConfiguration configuration() const {
    Platform::Cloud::CloudConfiguration configuration;
    configuration.apiKey = "vorna-fake-cloud";
    configuration.projectID = documents.projectID();
    configuration.authURL = server.baseURL();
    configuration.tokenURL = server.baseURL();
    configuration.databaseURL = documents.url();
    configuration.storageURL = server.baseURL();
    configuration.storageBucket = "vorna-fake-cloud";
    return configuration;
  }

  // Another database client of the same account, as a second computer has.
  std::shared_ptr<Platform::Cloud::Database> openDatabase(const std::string& name) {
    auto db = std::make_shared<Platform::Cloud::Database>(
        Platform::Cloud::DatabaseSettings{documents.url(), documents.projectID(), folder.path() / name}, clock);
    db->signIn(Platform::Cloud::Database::userOf(auth, uid));
    return db;
  }

  // The dependency values of a device whose database is `db`.
  Platform::DependencyValues valuesFor(std::shared_ptr<Platform::Cloud::Database> db) const {
    auto device = values;
    device.set<CloudPlatformKey>(std::make_shared<const CloudPlatform>(CloudPlatform{auth, storage, std::move(db)}));
    return device;
  }

  void SetUp() override {
    auth = Platform::Cloud::Auth::make({configuration(), http, std::make_shared<Platform::InMemoryKeychain>(), clock});
    server.state().addUser(email, password);
    uid = Platform::Testing::run(auth->signIn(email, password)).user.uid;
    storage = std::make_shared<Platform::Cloud::Storage>(
        Platform::Cloud::Storage::Options{configuration(), http, auth, clock});
    database = openDatabase("device");
    values.set<SwiftDataKey>(store);
    values.set<Platform::KeychainKey>(keychain);
    values.set<FirebaseAuthClientKey>(std::make_shared<SharedStateAuthClient>());
    values.set<Platform::DateKey>(Platform::DateGenerator::now());
    values.set<Platform::ContinuousClockKey>(clock);
    values = valuesFor(database);
    // The stores reach the cloud through the facade: the live clients, over this device's database.
    values.set<FirestoreClientKey>(std::make_shared<const FirestoreClient>(FirestoreClient::live()));
    previous = Platform::DependencyValues::processDefault();
    Platform::DependencyValues::setProcessDefault(values);
    publishSignIn(recoveryCode);
    Platform::Shared{SharedKeys::cloudSync}.withLock([](bool& on) { on = true; });
  }
  void TearDown() override {
    database.reset();
    storage.reset();
    if (previous) Platform::DependencyValues::setProcessDefault(*previous);
  }

  // "authState" of the signed-in account; an empty code: the code is not on this device.
  void publishSignIn(std::optional<std::string> code) {
    auto user = UserInfo::blank();
    user.id = user.userID = uid;
    user.email = email;
    const auto state = code && !code->empty() ? AuthenticationState::authenticated : AuthenticationState::unauthenticated;
    AuthState signedIn(state, "Ada", email, "", code ? code : std::optional<std::string>(""), user);
    Platform::Shared{SharedKeys::authState}.withLock([&](std::optional<AuthState>& value) { value = signedIn; });
  }
  void signOut() {
    Platform::Shared{SharedKeys::authState}.withLock([](std::optional<AuthState>& value) { value = AuthState::signedOut(); });
  }
  void setCloudSync(bool on) {
    Platform::Shared{SharedKeys::cloudSync}.withLock([on](bool& value) { value = on; });
  }
  // The three closed states of a client's rules, in the order of its checks.
  enum class Closed { gateOff, noUser, noCode };
  static constexpr Closed closedStates[] = {Closed::gateOff, Closed::noUser, Closed::noCode};
  void enter(Closed state) {
    setCloudSync(state != Closed::gateOff);
    if (state == Closed::noUser) signOut();
    else publishSignIn(state == Closed::noCode ? "" : recoveryCode);
  }

  template <class T>
  T run(Platform::Async<T> task) {
    return Platform::Testing::run(std::move(task));
  }

  // Until this device has heard the fake's latest commit and every callback has run.
  void settle(Platform::Cloud::Database& db) {
    ASSERT_TRUE(eventually([&] { return db.heardVersion() >= documents.version(); })) << "the client fell behind";
    db.drainDeliveries();
  }
};

}  // namespace Vorna::CloudTesting
