/*
 * Draws SVG artwork through two caches under one lock: parsed renderers, which are kept for the
 * cache's life, and tinted bitmaps, which are limited in number. Untinted images are rendered
 * straight to the painter. Tinted ones are rendered once to a bitmap and then reused, with a list
 * holding the order of use and a map finding entries in it.
 */
#include "app/Sources/DesignSystem/ImageRenderCache.hpp"

#include <QByteArray>
#include <QPaintDevice>
#include <QSvgRenderer>

#include <utility>

#include "app/Sources/DesignSystem/VornaAsset.hpp"

namespace Vorna {

ImageRenderCache::ImageRenderCache() = default;
ImageRenderCache::~ImageRenderCache() = default;

std::size_t ImageRenderCache::renderings() const {
  const std::scoped_lock lock(mutex_);
  return renderings_.size();
}

// Call with mutex_ held. The returned pointer stays valid after the lookup because artworks_ owns
// the renderer and no entry is ever erased.
QSvgRenderer* ImageRenderCache::artwork(const ImageAsset& asset, const QString& origin,
                                        const std::function<QByteArray()>& load) {
  ArtworkKey key{&asset, origin};
  if (const auto found = artworks_.find(key); found != artworks_.end()) return found->second.get();
  const QByteArray svg = load();
  auto renderer = std::make_unique<QSvgRenderer>(svg);
  if (svg.isEmpty() || !renderer->isValid()) return nullptr;
  return artworks_.emplace(std::move(key), std::move(renderer)).first->second.get();
}

bool ImageRenderCache::draw(const ImageAsset& asset, const QString& origin, const std::function<QByteArray()>& load,
                            QPainter& painter, const QRectF& frame, const std::optional<QColor>& tint) {
  const std::scoped_lock lock(mutex_);
  QSvgRenderer* renderer = artwork(asset, origin, load);
  if (renderer == nullptr) return false;
  // The artwork did load, so an empty frame counts as success and callers do not take it for a
  // missing image.
  if (frame.isEmpty()) return true;
  QSizeF size = renderer->defaultSize();
  // A 16 by 16 icon in a 40 by 20 frame scales to 20 by 20, and centring then starts it 10 from
  // the left edge.
  size.scale(frame.size(), Qt::KeepAspectRatio);
  const QRectF target(frame.center().x() - size.width() / 2, frame.center().y() - size.height() / 2, size.width(),
                      size.height());
  if (!asset.isTemplate || !tint) {
    renderer->render(&painter, target);
    return true;
  }
  const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  // Device pixels: 20 by 20 at ratio 1.5 gives 30 by 30. At least one pixel each way keeps the
  // image from being null for tiny frames.
  const QSize pixels = (target.size() * dpr).toSize().expandedTo({1, 1});
  const auto render = [&] {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter p(&image);
      renderer->render(&p, QRectF(QPointF(0, 0), QSizeF(image.size())));
      // SourceIn keeps the alpha already drawn and replaces its colour, so the artwork acts as a
      // mask for the tint.
      p.setCompositionMode(QPainter::CompositionMode_SourceIn);
      p.fillRect(image.rect(), *tint);
    }
    // Set only after painting, since the drawing above works in raw pixel coordinates.
    image.setDevicePixelRatio(dpr);
    return image;
  };
  // Only plain RGB colours are kept: their 16-bit channels are all the fill reads of them.
  if (tint->spec() != QColor::Rgb) {
    painter.drawImage(target.topLeft(), render());
    return true;
  }
  RenderingKey key{&asset, origin, pixels.width(), pixels.height(), dpr, static_cast<std::uint64_t>(tint->rgba64())};
  if (const auto found = renderingIndex_.find(key); found != renderingIndex_.end()) {
    // Moving the node to the front leaves its iterator valid, so the index needs no update.
    renderings_.splice(renderings_.begin(), renderings_, found->second);
  } else {
    renderings_.push_front({key, render()});
    renderingIndex_.emplace(std::move(key), renderings_.begin());
    if (renderings_.size() > capacity) {
      // The index entry goes first, because its key is read from the list node that is removed
      // next.
      renderingIndex_.erase(renderings_.back().key);
      renderings_.pop_back();
    }
  }
  // Both branches leave the wanted rendering at the front.
  painter.drawImage(target.topLeft(), renderings_.front().image);
  return true;
}

}  // namespace Vorna
