#include "app/Sources/Data/Firebase/CloudPlatform.hpp"

#include <utility>

#include "app/Sources/DesignSystem/GoogleServiceInfo.hpp"
#include "platform/Cloud/Auth.hpp"
#include "platform/Cloud/CloudConfiguration.hpp"
#include "platform/Cloud/Storage.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/Keychain/KeychainKey.hpp"

namespace Vorna {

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

CloudPlatform CloudPlatform::make(const GoogleServiceInfo& info, std::shared_ptr<Platform::HttpClient> http,
                                  std::shared_ptr<Platform::KeychainStore> keychain,
                                  std::shared_ptr<Platform::Clock> clock) {
  CloudPlatform platform;
  if (!info.isConfigured()) return platform;
  platform.auth = Platform::Cloud::Auth::make({configuration(info), http, std::move(keychain), clock});
  if (info.isStorageConfigured()) {
    platform.storage = std::make_shared<Platform::Cloud::Storage>(
        Platform::Cloud::Storage::Options{configuration(info), std::move(http), platform.auth, std::move(clock)});
  }
  return platform;
}

CloudPlatformKey::Value CloudPlatformKey::liveValue() {
  // The registry makes a key's live value once, at its first use.
  const auto info = GoogleServiceInfo::current();
  if (!info.isConfigured()) return std::make_shared<const CloudPlatform>();
  return std::make_shared<const CloudPlatform>(CloudPlatform::make(info, std::make_shared<Platform::HttpClient>(),
                                                                   Platform::Dependency<Platform::KeychainKey>{}(),
                                                                   Platform::Dependency<Platform::ContinuousClockKey>{}()));
}

CloudPlatformKey::Value CloudPlatformKey::testValue() { return std::make_shared<const CloudPlatform>(); }

}  // namespace Vorna
