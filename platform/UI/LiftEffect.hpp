#pragma once

// Lifts a widget towards the viewer: draws it scaled about its bottom centre with a soft shadow
// of what it paints beneath it, beyond its own frame (its parent's space around it). At rest
// (scale 1, no shadow) the widget is drawn as it is.
//
//   auto* lift = new LiftEffect(this);  // owned by the widget
//   setGraphicsEffect(lift);
//   lift->setLook({.scale = 1.015, .shadow = QColor(0, 0, 0, 20), .radius = 12, .offset = {0, 3}});

#include <QColor>
#include <QGraphicsEffect>
#include <QPointF>

namespace Platform::UI {

class LiftEffect final : public QGraphicsEffect {
 public:
  struct Look {
    double scale = 1;
    QColor shadow = Qt::transparent;
    double radius = 0;  // the shadow's blur
    QPointF offset;     // the shadow's
    bool operator==(const Look&) const = default;
  };
  explicit LiftEffect(QObject* parent = nullptr);
  void setLook(const Look& look);
  const Look& look() const { return look_; }
  bool atRest() const;

 protected:
  QRectF boundingRectFor(const QRectF& rect) const override;
  void draw(QPainter* painter) override;

 private:
  Look look_;
};

}  // namespace Platform::UI
