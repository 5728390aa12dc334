#include "app/Sources/Planner/MacPlanner/WeekCanvasBoxCache.hpp"

#include <QPainter>

#include <cmath>
#include <functional>
#include <unordered_set>

#include "core/Sources/Utils/Hashing.hpp"

namespace Vorna {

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

QImage WeekCanvasBoxCache::render(const TimedEventFrame& frame, const Look& look, const Platform::TimeZone& timeZone) {
  TimedEventFrame local = frame;
  local.frame.moveTopLeft(QPointF(0, 0));
  const QSize pixels(static_cast<int>(std::ceil(local.frame.width() * look.devicePixelRatio)),
                     static_cast<int>(std::ceil(local.frame.height() * look.devicePixelRatio)));
  QImage image(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(look.devicePixelRatio);
  image.fill(Qt::transparent);
  QPainter p(&image);
  WeekCanvasEventBox::paint(p, local, WeekCanvasEventBox::layout(local, timeZone, texts_), look.flags, look.appearance,
                            WeekCanvasEventBox::Beneath::transparent);
  return image;
}

const QImage& WeekCanvasBoxCache::image(const TimedEventFrame& frame, const Look& look,
                                        const Platform::TimeZone& timeZone) {
  Entry& entry = entries_[Key{frame.event.id, frame.segmentStart}];
  const bool current = !entry.image.isNull() && entry.look == look && entry.size == frame.frame.size() &&
                       entry.segmentEnd == frame.segmentEnd && entry.event == frame.event;
  if (!current) {
    entry = Entry{.event = frame.event,
                  .segmentEnd = frame.segmentEnd,
                  .size = frame.frame.size(),
                  .look = look,
                  .image = render(frame, look, timeZone)};
    ++renders_;
  }
  return entry.image;
}

void WeekCanvasBoxCache::retain(std::span<const TimedEventFrame> frames) {
  std::unordered_set<Key, KeyHash> laidOut;
  laidOut.reserve(frames.size());
  for (const TimedEventFrame& f : frames) laidOut.insert(Key{f.event.id, f.segmentStart});
  std::erase_if(entries_, [&](const auto& entry) { return !laidOut.contains(entry.first); });
}

}  // namespace Vorna
