/*
 * Serves a box's finished pixels and repaints them only when the piece or its look has changed.
 * image() finds the piece by item id and segment start, lays its texts out again if the item, end
 * or size differs, then checks the image of the requested appearance. A stale image goes through
 * render(), which starts from body and bar pixels shared between boxes in sharedShapes() and
 * paints the texts over them. Entries stay until retain() or clear() removes them.
 */
#include "app/Sources/Planner/MacPlanner/WeekCanvasBoxCache.hpp"

#include <QPainter>

#include <cmath>
#include <cstring>
#include <functional>
#include <unordered_set>

#include "core/Sources/Utils/Hashing.hpp"

namespace Vorna {

namespace {
// Rounded up so the box's last fraction of a pixel is kept: 33.3 points at a ratio of 1.5 are
// 49.95 pixels, giving 50. At least 1 by 1, because a painter cannot work on a null image.
QSize pixelsOf(const QSizeF& size, double devicePixelRatio) {
  return QSize(static_cast<int>(std::ceil(size.width() * devicePixelRatio)),
               static_cast<int>(std::ceil(size.height() * devicePixelRatio)))
      .expandedTo(QSize(1, 1));
}
}  // namespace

// Whatever changes a box's pixels must be compared here; a flag left out would leave the box
// showing its old image.
bool WeekCanvasBoxCache::Look::operator==(const Look& other) const {
  return flags.selected == other.flags.selected && flags.highlighted == other.flags.highlighted &&
         flags.hovered == other.flags.hovered && flags.dragged == other.flags.dragged &&
         appearance == other.appearance && devicePixelRatio == other.devicePixelRatio;
}

std::size_t WeekCanvasBoxCache::KeyHash::operator()(const Key& key) const noexcept {
  std::size_t seed = std::hash<Platform::UUID>{}(key.id);
  ZelCore::hashCombine(seed, key.segmentStart);
  return seed;
}

const QImage& WeekCanvasBoxCache::sharedShapes(const QSizeF& size, const WeekCanvasEventBox::Shapes& shapes, double devicePixelRatio) {
  // Tested before the search, so the list never exceeds its capacity. This clear and the push_back
  // below can both invalidate an earlier result: use the returned reference before the next call.
  if (shapes_.size() >= shapeCapacity) shapes_.clear();
  for (const Shaped& s : shapes_) {
    if (s.size == size && s.devicePixelRatio == devicePixelRatio && s.shapes == shapes) return s.image;
  }
  QImage image(pixelsOf(size, devicePixelRatio), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(devicePixelRatio);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    WeekCanvasEventBox::paintShapes(p, QRectF(QPointF(0, 0), size), shapes, WeekCanvasEventBox::Beneath::transparent);
  }
  shapes_.push_back({.size = size, .devicePixelRatio = devicePixelRatio, .shapes = shapes, .image = std::move(image)});
  return shapes_.back().image;
}

void WeekCanvasBoxCache::render(const TimedEventFrame& frame, const WeekCanvasEventBox::Texts& texts, const Look& look,
                                QImage& image) {
  TimedEventFrame local = frame;
  local.frame.moveTopLeft(QPointF(0, 0));
  // Boxes of one colour, state and size share their body and bar: the box starts as a copy of
  // those pixels (the same as painting them) and gets its own texts over them.
  const QImage& beneath = sharedShapes(local.frame.size(), WeekCanvasEventBox::shapesOf(frame.event, look.flags, look.appearance),
                                       look.devicePixelRatio);
  // Equal size and format let the old pixel memory be overwritten without a new allocation. If
  // another QImage still shares it, bits() would first copy the old pixels for nothing, so that
  // case takes a fresh copy.
  if (image.size() == beneath.size() && image.isDetached()) {
    std::memcpy(image.bits(), beneath.constBits(), static_cast<std::size_t>(beneath.sizeInBytes()));
  } else {
    image = beneath.copy();
  }
  // Equal pixel sizes can come from different ratios (20 points at 2, 40 points at 1), so a reused
  // image needs its ratio set before painting.
  image.setDevicePixelRatio(look.devicePixelRatio);
  QPainter p(&image);
  WeekCanvasEventBox::paintMarks(p, local, texts, look.flags, look.appearance);
}

const QImage& WeekCanvasBoxCache::image(const TimedEventFrame& frame, const Look& look,
                                        const Platform::TimeZone& timeZone) {
  Entry& entry = entries_[Key{frame.event.id, frame.segmentStart}];
  // The position and the zone are not compared: moving a piece keeps its texts, but a changed zone
  // needs clear().
  const bool laidOut = entry.laidOut && entry.size == frame.frame.size() && entry.segmentEnd == frame.segmentEnd &&
                       entry.event == frame.event;
  if (!laidOut) {
    entry.laidOut = true;
    TimedEventFrame local = frame;
    local.frame.moveTopLeft(QPointF(0, 0));
    entry.event = frame.event;
    entry.segmentEnd = frame.segmentEnd;
    entry.size = frame.frame.size();
    entry.texts = WeekCanvasEventBox::layout(local, timeZone, texts_);
    // No real look has ratio 0, so each appearance repaints when next asked for, while its pixel
    // memory stays available for reuse.
    entry.light.look.devicePixelRatio = entry.dark.look.devicePixelRatio = 0;  // neither image is current
  }
  Painted& painted = look.appearance == ZelCore::Appearance::dark ? entry.dark : entry.light;
  if (painted.image.isNull() || !(painted.look == look)) {
    render(frame, entry.texts, look, painted.image);
    painted.look = look;
    ++renders_;
  }
  return painted.image;
}

void WeekCanvasBoxCache::forgetImages() {
  // The looks stay as they were; image() tests for a null image first, so each box is still
  // painted again.
  for (auto& [key, entry] : entries_) entry.light.image = entry.dark.image = QImage();
}

void WeekCanvasBoxCache::retain(std::span<const TimedEventFrame> frames) {
  std::unordered_set<Key, KeyHash> laidOut;
  laidOut.reserve(frames.size());
  for (const TimedEventFrame& f : frames) laidOut.insert(Key{f.event.id, f.segmentStart});
  std::erase_if(entries_, [&](const auto& entry) { return !laidOut.contains(entry.first); });
}

}  // namespace Vorna
