#pragma once

// The soft shadow of the tray's card. It reaches far beyond the card, and the tray takes the
// mouse only on its card (its mask), which would cut the shadow off at the card's edge; so the
// shadow is a layer of its own just beneath the tray, over the same area, that takes no clicks.
// It follows the card as the card moves and resizes, and shows while the card shows.

#include <QPointer>
#include <QWidget>

namespace Vorna {

class MacTrayCard;

class MacTrayCardShadow final : public QWidget {
  Q_OBJECT
 public:
  // A layer in `tray`'s parent, stacked beneath `tray`, owned by that parent.
  MacTrayCardShadow(QWidget& tray, MacTrayCard& card);

  // The card's surface in the layer's coordinates.
  QRectF surface() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void follow();
  QPointer<QWidget> tray_;
  QPointer<MacTrayCard> card_;
};

}  // namespace Vorna
