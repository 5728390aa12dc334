#pragma once

// What a collection view asks of its owner: the sections and items to show, and what a drop
// over it would do.

#include <QMimeData>
#include <QPointF>

#include "platform/UI/DragDrop.hpp"
#include "platform/UI/IndexPath.hpp"

namespace Platform::UI {

class CollectionView;
class ReusableView;

class CollectionDataSource {
 public:
  virtual ~CollectionDataSource() = default;
  virtual int numberOfSections() const = 0;
  virtual int numberOfItems(int section) const = 0;
  // The view for an item: dequeue one from the collection view, then configure it.
  virtual ReusableView& item(CollectionView& view, IndexPath path) = 0;
  // The section's header view (dequeued likewise), or none.
  virtual ReusableView* header(CollectionView& /*view*/, int /*section*/) { return nullptr; }
};

struct DropInfo {
  const QMimeData* data = nullptr;
  QPointF content;  // the pointer in the collection's content coordinates
  QPointF window;   // and in its window's
};

class CollectionDropDelegate {
 public:
  virtual ~CollectionDropDelegate() = default;
  // What a drop at `proposed` would do; the delegate may move the spot (or make it `on`).
  virtual DropOperation validateDrop(const DropInfo& info, DropSpot& proposed) = 0;
  // The drop, at the spot the last validation answered; true when taken.
  virtual bool acceptDrop(const DropInfo& info, DropSpot spot) = 0;
  virtual void dropExited(const DropInfo& /*info*/) {}
};

}  // namespace Platform::UI
