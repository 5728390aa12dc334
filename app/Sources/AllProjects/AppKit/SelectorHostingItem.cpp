/*
 * Owns one content widget, keeps it at the item's full size and turns drags and activation keys
 * into callbacks, passing other keys to the base class.
 */
#include "app/Sources/AllProjects/AppKit/SelectorHostingItem.hpp"

#include <QKeyEvent>

#include "platform/UI/PointerTracking.hpp"

namespace Vorna {

SelectorHostingItem::SelectorHostingItem() {
  auto* detector = new Platform::UI::DragStartDetector(*this, {.threshold = dragThreshold});
  detector->began = [this](QPointF windowPos) {
    if (onDragBegan) onDragBegan(windowPos);
  };
}

SelectorHostingItem::~SelectorHostingItem() = default;

void SelectorHostingItem::host(std::unique_ptr<QWidget> content) {
  content_ = std::move(content);
  if (content_ == nullptr) {
    setFocusProxy(nullptr);
    return;
  }
  content_->setParent(this);
  content_->setGeometry(rect());
  // Giving a widget a new parent hides it, so it must be shown again.
  content_->show();
  setFocusProxy(content_->focusPolicy() != Qt::NoFocus ? content_.get() : nullptr);
}

void SelectorHostingItem::prepareForReuse() {
  // Dropping the callbacks keeps a recycled item from calling its former user; the content stays
  // until host() replaces it.
  onDragBegan = nullptr;
  onActivate = nullptr;
  setAlpha(1);
}

void SelectorHostingItem::resizeEvent(QResizeEvent* event) {
  ReusableView::resizeEvent(event);
  if (content_ != nullptr) content_->setGeometry(rect());
}

void SelectorHostingItem::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) &&
      event->modifiers() == Qt::NoModifier && onActivate) {
    onActivate();
    event->accept();
    return;
  }
  ReusableView::keyPressEvent(event);
}

}  // namespace Vorna
