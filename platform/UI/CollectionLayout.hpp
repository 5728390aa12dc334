#pragma once

// The geometry a collection view places its views by: prepared for the viewport's size and the
// section counts, it answers the content size, the items and headers meeting a rect, an item's
// frame and the item at a point. A bounds change (a scroll or a resize) prepares it again only
// when it says the change invalidates it. Layouts are copied (clone) so that a batch update can
// glide items from their frames before it.
//
// Coordinates: origin top left, y down, before the collection's content insets.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/UI/IndexPath.hpp"

namespace Platform::UI {

class CollectionLayout {
 public:
  virtual ~CollectionLayout() = default;

  virtual std::unique_ptr<CollectionLayout> clone() const = 0;

  // `viewport` is the width to lay out in and the visible height.
  virtual void prepareFor(QSizeF viewport, const std::vector<int>& counts) = 0;
  virtual QSizeF contentSize() const = 0;
  double width() const { return contentSize().width(); }

  // Items and headers whose frames meet `rect` (and what the layout keeps around it), in layout order.
  virtual void forEachIn(const QRectF& rect, const std::function<void(IndexPath, const QRectF&)>& item,
                         const std::function<void(int, const QRectF&)>& header) const = 0;
  virtual std::optional<QRectF> itemFrame(IndexPath path) const = 0;
  virtual std::optional<QRectF> headerFrame(int /*section*/) const { return std::nullopt; }
  virtual std::optional<QRectF> sectionFrame(int /*section*/) const { return std::nullopt; }
  virtual std::optional<IndexPath> indexPathAt(QPointF p) const = 0;
  virtual std::optional<DropSpot> proposedDrop(QPointF /*p*/) const { return std::nullopt; }

  // Whether the visible rect moving from `before` to `after` needs a new preparation. Data
  // changes and explicit invalidations prepare the layout whatever this says.
  virtual bool invalidatesOnBoundsChange(const QRectF& /*before*/, const QRectF& /*after*/) const { return true; }
};

}  // namespace Platform::UI
