/*
 * Sizes, lays out and paints the tray's card around whatever widget the content slot holds.
 * setLook and setMaxHeight store limits and ask the parent layout to measure again; sizeHint turns
 * those limits and the child's hints into the card's fixed size. An event filter on the slot's
 * host catches changes of the child, so the card follows its content without being told. place
 * keeps the host over the full card and gives the padding to the host's layout as margins.
 */
#include "app/Sources/Navigation/MacTray/MacTrayCard.hpp"

#include <QEvent>
#include <QLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "core/Sources/DesignSystem/DesignColor.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;

MacTrayCard::MacTrayCard(QWidget* parent) : ControlWidget(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  slotHost_ = content_.widget();
  slotHost_->installEventFilter(this);
}

// The body runs before content_ is destroyed, so the host still exists here; with the filter gone,
// events from the slot's teardown cannot reach a half-destroyed card.
MacTrayCard::~MacTrayCard() { slotHost_->removeEventFilter(this); }

RoundedBackground MacTrayCard::surfaceLook() {
  return {.backgroundColor = DC::background(),
          .borderColor = DC::border(),
          .borderWidth = 0.5,
          .cornerRadius = cornerRadius,
          .showBorder = true,
          .showShadow = true};
}

void MacTrayCard::setLook(double inset, double maxWidth, bool fillsWidth) {
  inset_ = inset;
  maxWidth_ = maxWidth;
  fillsWidth_ = fillsWidth;
  updateGeometry();
  // New margins can leave the card's size unchanged, and then no resizeEvent would come to apply
  // them.
  place();
}

QSize MacTrayCard::sizeHint() const {
  const QWidget* child = content_.currentWidget();
  const QSize inner = child ? child->sizeHint().expandedTo(child->minimumSizeHint()) : QSize(0, 0);
  // With padding 8 and inset 12 this is 40, so a 300 by 100 child gives a card of 340 by 140, if
  // maxWidth_ allows it.
  const double around = 2 * (padding + inset_);
  // The tray's stack narrows the card to the space there is.
  const double width = fillsWidth_ ? maxWidth_ : std::min(inner.width() + around, maxWidth_);
  double height = inner.height() + around;
  // A content taller than the tray can give (an editor in a short window) scrolls inside it.
  if (child != nullptr && maxHeight_ && height > *maxHeight_) {
    // The child's minimum wins over the limit: with a limit of 120, 40 around and a minimum height
    // of 100, the card asks for 140.
    height = std::max(*maxHeight_, child->minimumSizeHint().height() + around);
  }
  return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void MacTrayCard::setMaxHeight(double height) {
  if (maxHeight_ == height) return;
  maxHeight_ = height;
  updateGeometry();
}

void MacTrayCard::place() {
  const int around = static_cast<int>(std::lround(padding + inset_));
  QWidget* host = content_.widget();
  host->setGeometry(rect());
  if (QLayout* layout = host->layout()) layout->setContentsMargins(around, around, around, around);
}

void MacTrayCard::resizeEvent(QResizeEvent* event) {
  ControlWidget::resizeEvent(event);
  place();
}

bool MacTrayCard::eventFilter(QObject* watched, QEvent* event) {
  // A new child, or one whose size changed, resizes the card.
  if (watched == slotHost_ && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::ChildAdded ||
                                       event->type() == QEvent::ChildRemoved)) {
    updateGeometry();
  }
  return ControlWidget::eventFilter(watched, event);
}

void MacTrayCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  auto look = surfaceLook();
  look.showShadow = false;  // drawn outside the card, beneath it
  look.paint(painter, rect(), Theme::appearanceOf(this));
}

}  // namespace Vorna
