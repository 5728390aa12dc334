#include "app/Sources/Navigation/MacTray/MacTrayCard.hpp"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;

MacTrayCard::MacTrayCard(QWidget* parent) : ControlWidget(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  slotHost_ = content_.widget();
  slotHost_->installEventFilter(this);
}

MacTrayCard::~MacTrayCard() { slotHost_->removeEventFilter(this); }

void MacTrayCard::setLook(double inset, double maxWidth) {
  inset_ = inset;
  maxWidth_ = maxWidth;
  updateGeometry();
  place();
}

QSize MacTrayCard::sizeHint() const {
  const QWidget* child = content_.currentWidget();
  const QSize inner = child ? child->sizeHint().expandedTo(child->minimumSizeHint()) : QSize(0, 0);
  const double around = 2 * (padding + inset_);
  const double width = std::min(inner.width() + around, maxWidth_);
  return {static_cast<int>(std::ceil(width + 2 * shadowReach)),
          static_cast<int>(std::ceil(inner.height() + around + 2 * shadowReach))};
}

QRectF MacTrayCard::surface() const { return QRectF(rect()).adjusted(shadowReach, shadowReach, -shadowReach, -shadowReach); }

void MacTrayCard::place() {
  const double around = padding + inset_;
  content_.widget()->setGeometry(surface().adjusted(around, around, -around, -around).toAlignedRect());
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
  RoundedBackground{.backgroundColor = DC::background(),
                    .borderColor = DC::border(),
                    .borderWidth = 0.5,
                    .cornerRadius = cornerRadius,
                    .showBorder = true,
                    .showShadow = true}
      .paint(painter, surface(), Theme::appearanceOf(this));
}

}  // namespace Vorna
