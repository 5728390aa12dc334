/*
 * Keeps a mouse-transparent sibling of the tray over the tray's area and paints the card's shadow
 * in it. Filters on both the tray and the card call follow, which copies the geometry, stacking
 * and visibility; painting then asks surface where the card lies. Both are held weakly, so either
 * may be destroyed first.
 */
#include "app/Sources/Navigation/MacTray/MacTrayCardShadow.hpp"

#include <QEvent>
#include <QPainter>

#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Navigation/MacTray/MacTrayCard.hpp"

namespace Vorna {

MacTrayCardShadow::MacTrayCardShadow(QWidget& tray, MacTrayCard& card)
    : QWidget(tray.parentWidget()), tray_(&tray), card_(&card) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::NoFocus);
  tray.installEventFilter(this);
  card.installEventFilter(this);
  follow();
}

QRectF MacTrayCardShadow::surface() const {
  if (!card_ || parentWidget() == nullptr) return {};
  // Going through the shared parent cancels the tray's offset: a layer at (100, 50) and a card at
  // (120, 60) in the parent give (20, 10).
  return QRectF(card_->mapTo(parentWidget(), QPoint(0, 0)) - pos(), QSizeF(card_->size()));
}

void MacTrayCardShadow::follow() {
  // A tray moved to another parent has its geometry in other coordinates and is no longer a
  // sibling to stack under, so the layer hides.
  if (!tray_ || !card_ || tray_->parentWidget() != parentWidget()) {
    hide();
    return;
  }
  setGeometry(tray_->geometry());
  stackUnder(tray_);
  setVisible(tray_->isVisible() && card_->isVisible());
  // A card moving inside an unmoved tray leaves this geometry as it was, so the repaint has to be
  // asked for.
  update();
}

bool MacTrayCardShadow::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
      if (watched == tray_ || watched == card_) follow();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void MacTrayCardShadow::paintEvent(QPaintEvent*) {
  if (!card_) return;
  QPainter painter(this);
  MacTrayCard::surfaceLook().paintShadow(painter, surface(), Theme::appearanceOf(this));
}

}  // namespace Vorna
