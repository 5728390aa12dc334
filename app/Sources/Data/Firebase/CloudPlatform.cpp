/*
 * Builds the cloud clients from the service settings and connects their callbacks to the shared
 * keys that the rest of the program reads. make() creates the identity client first, since the
 * database's follower and the storage client both take it. Sign-in changes then flow from the
 * identity client through the follower to the database, while the database's own callbacks report
 * queue size, reachability and refused changes. Callbacks that publish through inTheSpaceOfNow()
 * write into the key space that was current when they were registered. The live dependency value
 * wraps the result in a shared, constant platform.
 */
#include "app/Sources/Data/Firebase/CloudPlatform.hpp"

#include <utility>

#include "app/Sources/Data/Firebase/CloudDatabaseFollower.hpp"
#include "app/Sources/Data/Firebase/CloudSyncProblemKey.hpp"
#include "app/Sources/Data/Firebase/CloudSyncStatusKeys.hpp"
#include "app/Sources/Data/Firebase/UnsentCloudChangesKey.hpp"
#include "app/Sources/Data/Models/GoogleServiceInfo.hpp"
#include "platform/Base/AppPaths.hpp"
#include "platform/Cloud/Auth.hpp"
#include "platform/Cloud/AuthStateChange.hpp"
#include "platform/Cloud/CloudConfiguration.hpp"
#include "platform/Cloud/Database.hpp"
#include "platform/Cloud/DatabaseTypes.hpp"
#include "platform/Cloud/Registration.hpp"
#include "platform/Cloud/Storage.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/Keychain/KeychainKey.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedSpaceKey.hpp"

namespace Vorna {

namespace {

// `publish`, run in the space of shared keys in force now: the clients call back on their own
// threads, which carry no values, and what they publish belongs to this program's keys. Only the
// space is kept (the values would keep the platform itself alive).
template <class Publish>
auto inTheSpaceOfNow(Publish publish) {
  // The space is read once, when the callback is made. At each call the calling thread's current
  // values are copied, the space is replaced in the copy, and the scope keeps that copy in force
  // until `publish` returns.
  return [space = Platform::Dependency<Platform::SharedSpaceKey>{}(), publish = std::move(publish)](const auto&... args) {
    auto values = Platform::DependencyValues::current();
    values.set<Platform::SharedSpaceKey>(space);
    const Platform::DependencyScope scope(std::move(values));
    publish(args...);
  };
}

}  // namespace

Platform::Cloud::CloudConfiguration CloudPlatform::configuration(const GoogleServiceInfo& info) {
  Platform::Cloud::CloudConfiguration configuration;
  configuration.apiKey = info.apiKey;
  configuration.projectID = info.projectID;
  configuration.storageBucket = info.storageBucket;
  configuration.authURL = info.authURL;
  configuration.tokenURL = info.tokenURL;
  configuration.databaseURL = info.databaseURL;
  configuration.storageURL = info.storageURL;
  return configuration;
}

void CloudPlatform::reportRefusedWrite(const Platform::Cloud::WriteRejection& rejection) {
  if (rejection.documentWasGone()) return;
  // The new text replaces whatever the key held, so after two refusals the later one shows. It
  // names the collection, as in "A change to tasks was refused", and not the document.
  Platform::Shared(SharedKeys::cloudSyncProblem).withLock([&](std::string& problem) {
    problem = "A change to " + rejection.path.collection + " was refused by the cloud and not saved there: " +
              rejection.error.description();
  });
}

CloudPlatform CloudPlatform::make(const GoogleServiceInfo& info, std::shared_ptr<Platform::HttpClient> http,
                                  std::shared_ptr<Platform::KeychainStore> keychain,
                                  std::shared_ptr<Platform::Clock> clock) {
  CloudPlatform platform;
  // Without the basic settings the result has no clients at all; callers test the members for
  // null.
  if (!info.isConfigured()) return platform;
  // `http` and `clock` are copied because later clients need them too, while `keychain` has its
  // last use here and can be moved.
  platform.auth = Platform::Cloud::Auth::make({configuration(info), http, std::move(keychain), clock});
  // A sign-in ends what a lost one said.
  platform.auth->addStateListener(inTheSpaceOfNow([](const Platform::Cloud::AuthStateChange& change) {
    // A change without a user leaves the flag as it is, so a notice of a lost sign-in lasts until
    // someone signs in.
    if (change.user) Platform::Shared(SharedKeys::signInLost).set(false);
  }));
  // A database that cannot be constructed leaves `database` null and costs only the sync: the
  // identity client stays, and storage is still made below.
  try {
    platform.database = std::make_shared<Platform::Cloud::Database>(
        Platform::Cloud::DatabaseSettings{info.databaseURL, info.projectID, Platform::AppPaths::dataDirectory()}, clock);
  } catch (const std::exception& error) {
    Platform::Logger("cloud").error("The cloud database cannot be used: {}", Platform::pub(std::string(error.what())));
  }
  if (platform.database) {
    // The database works for whoever is signed in.
    platform.follower = std::make_shared<CloudDatabaseFollower>(
        platform.database, platform.auth, Platform::AppPaths::dataDirectory() / "cloudStoresToRemove.json");
    // The listener is held by the identity client, so it takes a weak pointer: the follower's life
    // stays with the platform and its copies, and a change arriving after its end is ignored.
    platform.auth->addStateListener([follower = std::weak_ptr(platform.follower)](const auto& change) {
      if (const auto following = follower.lock()) following->follow(change);
    });
    platform.publishDatabaseState();
  }
  // Storage has its own settings check and does not depend on the database having been made. This
  // is the last use of `http` and `clock`, hence the moves.
  if (info.isStorageConfigured()) {
    platform.storage = std::make_shared<Platform::Cloud::Storage>(
        Platform::Cloud::Storage::Options{configuration(info), std::move(http), platform.auth, std::move(clock)});
  }
  return platform;
}

void CloudPlatform::publishDatabaseState() {
  // The registrations made below are kept in members because publishing lasts as long as they do.
  // Calling this again replaces them.
  if (!database) return;
  // A change the cloud refused is dropped from the queue: the sync status says which kind.
  writeRejections = std::make_shared<Platform::Cloud::Registration>(
      database->onWriteRejected(inTheSpaceOfNow(
          [](const Platform::Cloud::WriteRejection& rejection) { reportRefusedWrite(rejection); })));
  unsentChangesCounter = std::make_shared<Platform::Cloud::Registration>(
      database->onPendingDocumentCountChange(inTheSpaceOfNow([](std::size_t count) {
        Platform::Shared(SharedKeys::unsentCloudChanges).set(static_cast<std::uint64_t>(count));
      })));
  // The callback reports the opposite of what the key stores: reachable = false sets
  // "cloudOffline" to true.
  reachability = std::make_shared<Platform::Cloud::Registration>(database->onReachabilityChange(
      inTheSpaceOfNow([](bool reachable) { Platform::Shared(SharedKeys::cloudOffline).set(!reachable); })));
}

// Without a database there is no follower, and the call does nothing.
void CloudPlatform::retryUnavailableStore() const {
  if (follower) follower->retry();
}

CloudPlatformKey::Value CloudPlatformKey::liveValue() {
  // The registry makes a key's live value once, at its first use.
  const auto info = GoogleServiceInfo::current();
  // An unconfigured run gets an empty platform rather than a null pointer, so users of the key can
  // look at its members directly.
  if (!info.isConfigured()) return std::make_shared<const CloudPlatform>();
  return std::make_shared<const CloudPlatform>(CloudPlatform::make(info, std::make_shared<Platform::HttpClient>(),
                                                                   Platform::Dependency<Platform::KeychainKey>{}(),
                                                                   Platform::Dependency<Platform::ContinuousClockKey>{}()));
}

CloudPlatformKey::Value CloudPlatformKey::testValue() { return std::make_shared<const CloudPlatform>(); }

}  // namespace Vorna
