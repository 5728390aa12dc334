#pragma once

#include <memory>
#include <string_view>

namespace Platform {
class HttpClient;
class KeychainStore;
class Clock;
}  // namespace Platform

namespace Platform::Cloud {
class Auth;
class Registration;
class Database;
class Storage;
struct CloudConfiguration;
struct WriteRejection;
}  // namespace Platform::Cloud

namespace Vorna {

class CloudDatabaseFollower;
struct GoogleServiceInfo;

// The cloud platform's clients, made once from the settings: each is absent while its settings
// are not configured (GoogleServiceInfo::configurationProblem() says which).
struct CloudPlatform {
  std::shared_ptr<Platform::Cloud::Auth> auth;        // when isConfigured()
  std::shared_ptr<Platform::Cloud::Storage> storage;  // when isStorageConfigured(); needs `auth`
  // When isConfigured(); follows `auth`: the signed-in user's store opens at each sign-in, and a
  // sign-out or account deletion ends its listeners and removes its local data.
  std::shared_ptr<Platform::Cloud::Database> database;
  // Publishes the database's count of documents with queued writes into "unsentCloudChanges" while it lives.
  std::shared_ptr<Platform::Cloud::Registration> unsentChangesCounter;
  // Publishes whether the cloud can be reached into "cloudOffline" while it lives.
  std::shared_ptr<Platform::Cloud::Registration> reachability;
  // Opens the signed-in user's store; when it could not, "cloudSyncProblem" says why and
  // retryUnavailableStore() tries again.
  std::shared_ptr<CloudDatabaseFollower> follower;
  // Publishes each change the cloud refused into "cloudSyncProblem" while it lives.
  std::shared_ptr<Platform::Cloud::Registration> writeRejections;

  // Publishes the database's queue count, reachability and refused changes into the keys above
  // (of the values in force now) while the registrations live. Nothing without a database.
  void publishDatabaseState();

  // At each activation of the program: opens the signed-in user's store again when it could not
  // be opened before (the disk had no space, say). Nothing otherwise.
  void retryUnavailableStore() const;

  // The clients for `info`, over `http`, keeping the session in `keychain`, waiting on `clock`.
  static CloudPlatform make(const GoogleServiceInfo& info, std::shared_ptr<Platform::HttpClient> http,
                            std::shared_ptr<Platform::KeychainStore> keychain, std::shared_ptr<Platform::Clock> clock);
  // What `writeRejections` does with each refused change: says it in "cloudSyncProblem", unless
  // it was a change to a record deleted meanwhile (on another computer), which loses nothing.
  static void reportRefusedWrite(const Platform::Cloud::WriteRejection& rejection);
  // The layer's view of the settings.
  static Platform::Cloud::CloudConfiguration configuration(const GoogleServiceInfo& info);
};

// The dependency key "cloudPlatform": live, the clients of this run's settings (made on first
// use, with the keyring and the continuous clock current then); in tests none (nothing
// configured), and tests of the cloud put clients talking to the local fake in its place.
struct CloudPlatformKey {
  using Value = std::shared_ptr<const CloudPlatform>;
  static constexpr std::string_view name = "cloudPlatform";
  static Value liveValue();
  static Value testValue();
};

}  // namespace Vorna
