#pragma once

#include <QImage>

namespace Platform {

// What a view shows for an image fetched by URL: its placeholder while the image loads, the image
// once it is decoded, its fallback when loading failed.
struct RemoteImage {
  enum class Phase { loading, loaded, failed };

  Phase phase = Phase::loading;
  QImage image;  // set once loaded

  static RemoteImage loaded(QImage image) { return {Phase::loaded, std::move(image)}; }
  static RemoteImage failed() { return {Phase::failed, {}}; }

  const QImage& shown(const QImage& placeholder, const QImage& fallback) const {
    switch (phase) {
      case Phase::loaded: return image;
      case Phase::failed: return fallback;
      case Phase::loading: break;
    }
    return placeholder;
  }
};

}  // namespace Platform
