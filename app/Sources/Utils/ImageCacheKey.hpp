#pragma once

#include <memory>
#include <string_view>

namespace Platform {
class ImageCache;
}

namespace Vorna {

// The dependency key "imageCache": the program's one image cache (remote avatars, attachments),
// in "images" of the cache folder.
struct ImageCacheKey {
  using Value = std::shared_ptr<Platform::ImageCache>;
  static constexpr std::string_view name = "imageCache";
  static Value liveValue();
};

// Gives the image cache its launch bounds: 20 MiB on disk, entries kept 30 days.
void configureImageCache();

}  // namespace Vorna
