#pragma once

// The painted boxes of the week canvas, kept as images. Painting a box's texts and rounded shapes
// costs far more than drawing its finished pixels, and a scroll, a hover elsewhere or a new column
// repaints boxes that did not change; so each piece is rendered once for its item, its size and its
// look (state, appearance, pixel density) and drawn as an image until one of them changes. A
// piece keeps its texts as laid out for its item and size, and an image for each appearance, so a
// state change paints over its own pixels and a switch of appearance and back paints nothing. The
// cache outlives a layout: after one, pieces no longer laid out leave it.

#include <QImage>
#include <QSizeF>

#include <cstddef>
#include <span>
#include <unordered_map>
#include <vector>

#include "app/Sources/Planner/MacPlanner/CalendarEvent.hpp"
#include "app/Sources/Planner/MacPlanner/TimedEventFrame.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCanvasEventBox.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCanvasTextCache.hpp"
#include "core/Sources/DesignSystem/Appearance.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Base/UUID.hpp"

namespace Vorna {

class WeekCanvasBoxCache {
 public:
  struct Look {
    WeekCanvasEventBox::Flags flags;
    ZelCore::Appearance appearance = ZelCore::Appearance::light;
    double devicePixelRatio = 1;
    bool operator==(const Look&) const;
  };

  // The box of `frame` in `look`, its top-left corner at (0, 0), with times in `timeZone`;
  // rendered when the cache holds none for this piece, item, size and look.
  const QImage& image(const TimedEventFrame& frame, const Look& look, const Platform::TimeZone& timeZone);
  // Keeps only the pieces among `frames`.
  void retain(std::span<const TimedEventFrame> frames);
  // Forgets every box and text (the zone or the fonts changed).
  void clear() {
    entries_.clear();
    texts_.clear();
    shapes_.clear();
  }
  // Forgets the painted images but keeps each box's texts as laid out (bench: a first switch of
  // appearance).
  void forgetImages();
  std::size_t size() const { return entries_.size(); }
  // How many boxes were rendered so far (tests, bench).
  int renders() const { return renders_; }

 private:
  struct Key {
    Platform::UUID id;
    Platform::Date segmentStart;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept;
  };
  struct Painted {
    Look look;
    QImage image;
  };
  struct Entry {
    CalendarEvent event;
    Platform::Date segmentEnd;
    QSizeF size;
    bool laidOut = false;
    WeekCanvasEventBox::Texts texts;  // laid out for the event and size
    Painted light;
    Painted dark;
  };

  // The body and bar of boxes of `size` painted as `shapes`, at their pixel density.
  struct Shaped {
    QSizeF size;
    double devicePixelRatio = 1;
    WeekCanvasEventBox::Shapes shapes;
    QImage image;
  };
  static constexpr std::size_t shapeCapacity = 256;  // then it starts afresh: a week shows a few dozen

  const QImage& sharedShapes(const QSizeF& size, const WeekCanvasEventBox::Shapes& shapes, double devicePixelRatio);
  void render(const TimedEventFrame& frame, const WeekCanvasEventBox::Texts& texts, const Look& look, QImage& image);

  std::unordered_map<Key, Entry, KeyHash> entries_;
  std::vector<Shaped> shapes_;  // few: searched in turn
  WeekCanvasTextCache texts_;  // outlives the boxes: a new look or width keeps most texts
  int renders_ = 0;
};

}  // namespace Vorna
