/*
 * Swaps one hosted widget for another inside an item, keeping it as large as the item. Hosting and
 * reuse go through release, which deletes owned content and returns kept content to the shelf.
 */
#include "app/Sources/Projects/AppKitProject/HostingItem.hpp"

#include "platform/UI/PointerTracking.hpp"

namespace Vorna {

HostingItem::HostingItem(QWidget& shelf) : shelf_(&shelf) {
  detector_ = new Platform::UI::DragStartDetector(*this);
  detector_->began = [this](QPointF windowPos) {
    if (onDragBegan) onDragBegan(windowPos);
  };
}

// Runs before the base destructor deletes child widgets, so kept content is back on the shelf and
// outlives the item.
HostingItem::~HostingItem() { release(); }

void HostingItem::release() {
  if (!content_) return;
  QWidget* was = content_;
  content_ = nullptr;
  if (owned_) {
    delete was;
  } else {
    was->hide();
    was->setParent(shelf_);
  }
  owned_ = false;
}

void HostingItem::host(std::unique_ptr<QWidget> owned) {
  release();
  // Changed only after release, which reads the flag to decide what happens to the old content.
  owned_ = true;
  content_ = owned.release();
  content_->setParent(this);
  content_->setGeometry(rect());
  content_->show();
}

void HostingItem::hostKept(QWidget& kept) {
  // Without this, hosting the same kept widget again would hide it and send it through the shelf
  // for nothing.
  if (content_ == &kept) return;
  release();
  owned_ = false;
  content_ = &kept;
  kept.setParent(this);
  kept.setGeometry(rect());
  kept.show();
}

void HostingItem::prepareForReuse() {
  release();
  onDragBegan = nullptr;
}

void HostingItem::resizeEvent(QResizeEvent* event) {
  ReusableView::resizeEvent(event);
  if (content_) content_->setGeometry(rect());
}

}  // namespace Vorna
