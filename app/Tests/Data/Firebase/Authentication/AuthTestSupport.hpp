/*
 * Gives each account test a complete set of parts joined through the process-wide dependency
 * values, plus short helpers to run operations and read results. The constructor points the
 * identity client at the local server and then registers the keyring, cloud, manager, client and
 * facade, so code that looks them up gets the very objects the test holds. Operations run on the
 * test's loop until they end, after which the shared state can be read directly.
 */
#pragma once

// The account tests' fixture: the fake cloud service on 127.0.0.1, the real identity client
// talking to it, an in-memory keyring, the live auth client over a fresh manager, a cloud facade
// without clients (its listener groups only) and a data folder of its own, which sign-out empties.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/Sources/Data/Firebase/Authentication/AuthStateManager.hpp"
#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Firebase/CloudPlatform.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClientKey.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/KeychainHelper.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "platform/Cloud/Auth.hpp"
#include "platform/CloudTestServer/CloudTestServer.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Feature/RunUntilEnded.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/Keychain/InMemoryKeychain.hpp"
#include "platform/Keychain/KeychainKey.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace Vorna::AuthTesting {

inline constexpr const char* adaEmail = "ada@example.com";
inline constexpr const char* adaPassword = "correct horse 1";
inline constexpr const char* adaCode = "0123456789ABCDEFGHIJKLMNOPQRSTUV";

class AuthTest : public Platform::FeatureTest {
 protected:
  AuthTest() {
    Platform::Cloud::CloudConfiguration config;
    // Key, project and bucket are read from the server's own options, so the two sides cannot
    // drift apart.
    config.apiKey = server.state().options().apiKey;
    config.projectID = server.state().options().projectID;
    config.storageBucket = server.state().options().bucket;
    config.authURL = server.baseURL();
    config.tokenURL = server.baseURL();
    config.storageURL = server.baseURL();
    // Set through the shared CloudPlatform object, so a test can later put in another identity
    // client and everything holding that object sees it.
    cloud->auth = Platform::Cloud::Auth::make({config, std::make_shared<Platform::HttpClient>(), keychain, clock});
    // Starts from the present defaults and replaces five entries; the other entries stay as they
    // are.
    auto values = Platform::DependencyValues::processDefault();
    values.set<Platform::KeychainKey>(keychain);
    values.set<CloudPlatformKey>(cloud);
    values.set<AuthStateManagerKey>(manager);
    values.set<FirebaseAuthClientKey>(client);
    values.set<FirestoreClientKey>(facade);
    Platform::DependencyValues::setProcessDefault(values);
  }

  // Takes ownership of the operation and drives the loop until it ends, so a test can read as
  // plain sequential code.
  template <class T>
  T run(Platform::Async<T> op) {
    return Platform::Testing::runUntilEnded(loop, std::move(op));
  }
  // The caller names only the error type; the result type follows from the operation. The
  // operation is moved into the run, so it can be started just once.
  template <class E, class T>
  std::optional<E> failure(Platform::Async<T> op) {
    return Platform::Testing::failureOf<E>([&] { return run(std::move(op)); });
  }

  std::string addAda() { return server.state().addUser(adaEmail, adaPassword).uid; }
  std::optional<AuthState> shownState() { return Platform::Shared(SharedKeys::authState).value(); }
  std::optional<Warning> shownWarning() { return Platform::Shared(SharedKeys::warning).value(); }
  // Tells a missing item (nullopt) from one that is stored but empty (an empty text).
  std::optional<std::string> item(std::string_view name) {
    const auto bytes = keychain->read(name);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
  }

  // Members are built in this order and destroyed in reverse, so the temporary home is there
  // before the others are made and outlives them. All of them exist before the constructor's body
  // uses them.
  Platform::SharedTesting::TemporaryHome home;
  Platform::CloudTestServer server;
  std::shared_ptr<Platform::InMemoryKeychain> keychain = std::make_shared<Platform::InMemoryKeychain>();
  std::shared_ptr<CloudPlatform> cloud = std::make_shared<CloudPlatform>();
  std::shared_ptr<AuthStateManager> manager = std::make_shared<AuthStateManager>();
  std::shared_ptr<const FirebaseAuthClient> client = FirebaseAuthClient::live();
  std::shared_ptr<FirestoreClient> facade = std::make_shared<FirestoreClient>();
};

}  // namespace Vorna::AuthTesting
