#include "app/Sources/Utils/ImageCacheKey.hpp"

#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/ImageCache/ImageCache.hpp"

namespace Vorna {

namespace {
// The cache and the client it fetches with, destroyed together (the cache first).
struct CacheWithClient {
  Platform::HttpClient client;
  Platform::ImageCache cache{client};
};
}  // namespace

ImageCacheKey::Value ImageCacheKey::liveValue() {
  auto owner = std::make_shared<CacheWithClient>();
  return {owner, &owner->cache};
}

void configureImageCache() {
  const auto cache = Platform::Dependency<ImageCacheKey>{}();
  const auto limits = Platform::ImageCache::launchLimits();
  cache->setDiskLimits(limits.diskSizeLimit, limits.diskExpiry);
}

}  // namespace Vorna
