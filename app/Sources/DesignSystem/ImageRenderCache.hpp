#pragma once

// What drawing an image asset needs again at the next paint: its parsed artwork, and a tinted
// image's pixels at one pixel size, pixel ratio and colour. Parsing an icon costs more than
// drawing it, and a tinted icon is the same pixels every time. The renderings go least recently
// drawn first beyond `capacity`; artwork that did not load is asked for again at the next draw.
// Safe from any thread: each draw holds the cache's lock.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>

class QByteArray;
class QSvgRenderer;

namespace Vorna {

struct ImageAsset;

class ImageRenderCache {
 public:
  static constexpr std::size_t capacity = 256;

  ImageRenderCache();
  ~ImageRenderCache();
  ImageRenderCache(const ImageRenderCache&) = delete;
  ImageRenderCache& operator=(const ImageRenderCache&) = delete;

  // Draws `asset` fitted into `frame`, keeping its proportions, centred; a template image tinted.
  // `origin` names where its artwork comes from (the icon folder, or empty for its own), and
  // `load` reads that artwork. False, drawing nothing, when the artwork is missing or unreadable.
  bool draw(const ImageAsset& asset, const QString& origin, const std::function<QByteArray()>& load, QPainter& painter,
            const QRectF& frame, const std::optional<QColor>& tint);

  // How many tinted renderings are kept.
  std::size_t renderings() const;

 private:
  using ArtworkKey = std::pair<const ImageAsset*, QString>;
  // The artwork, the pixel size, the pixel ratio and the colour.
  using RenderingKey = std::tuple<const ImageAsset*, QString, int, int, double, std::uint64_t>;
  struct Rendering {
    RenderingKey key;
    QImage image;
  };
  QSvgRenderer* artwork(const ImageAsset& asset, const QString& origin, const std::function<QByteArray()>& load);

  mutable std::mutex mutex_;
  std::map<ArtworkKey, std::unique_ptr<QSvgRenderer>> artworks_;
  std::list<Rendering> renderings_;  // most recently drawn first
  std::map<RenderingKey, std::list<Rendering>::iterator> renderingIndex_;
};

}  // namespace Vorna
