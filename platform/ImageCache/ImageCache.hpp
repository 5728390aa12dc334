#pragma once

#include <QImage>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/ImageCache/RemoteImage.hpp"

namespace Platform {

class HttpClient;

struct ImageCacheLimits {
  std::uint64_t diskSizeLimit = 20 * 1024 * 1024;
  std::chrono::seconds diskExpiry = std::chrono::days(30);
  std::uint64_t memoryCostLimit = 64 * 1024 * 1024;  // bytes of decoded pixels
};

// Images fetched by URL through the HTTP client, kept decoded in memory and as fetched on disk.
// Reading the disk and decoding happen on the pool, never on the caller's (GUI) thread. A disk
// entry lives `diskExpiry` since it was last used; when the disk cache grows past its size limit
// the least recently used entries go first. Safe to use from any executor at once.
class ImageCache {
 public:
  using Limits = ImageCacheLimits;

  // The limits the program sets at launch: 20 MiB on disk, entries kept for 30 days.
  static Limits launchLimits() { return {}; }
  // "images" in the program's cache folder.
  static std::filesystem::path defaultFolder();

  // `client` must outlive the cache.
  explicit ImageCache(HttpClient& client, std::filesystem::path folder = defaultFolder(), Limits limits = {});
  ~ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // Changes the disk cache's bounds; the next write applies them.
  void setDiskLimits(std::uint64_t sizeLimit, std::chrono::seconds expiry);
  Limits limits() const;

  // The image when it is in memory; for painting without waiting.
  std::optional<QImage> cachedImage(const std::string& url) const;

  // From memory, else from disk, else fetched (and then stored on disk). Throws HttpError: the
  // fetch's own kinds, `decode` for bytes that are no image.
  [[nodiscard]] Async<QImage> image(std::string url);

  // The same for views: a failure gives `failed` (logged at debug, not thrown), and the address
  // is not fetched again for an hour; only a cancellation of the awaiting task ends it with an
  // error.
  [[nodiscard]] Async<RemoteImage> load(std::string url);

  void clearMemory();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace Platform
