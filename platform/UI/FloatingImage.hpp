#pragma once

// A picture that floats above a widget and takes no input: a drag image flying back to where it
// came from, a snapshot of a section while it is lifted. It paints over the whole host at its
// frame (host coordinates), with its look (corner radius, background, shadow, scale about the
// frame's centre); both move under a transaction.
//
//   UI::FloatingImage flying(window, snapshotImage(cell), startFrame);
//   flying.animate(homeFrame, {}, Transaction{Animation::easeOut(0.2)}, [&] { ended(); });

#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <functional>

#include "platform/UI/Animated.hpp"
#include "platform/UI/Transaction.hpp"

namespace Platform::UI {

struct FloatingShadow {
  QColor color = Qt::black;
  double opacity = 0;
  double radius = 0;
  QPointF offset;
  bool operator==(const FloatingShadow&) const = default;
};
struct FloatingLook {
  double cornerRadius = 0;
  QColor background = Qt::transparent;
  FloatingShadow shadow;
  double scale = 1;
  bool operator==(const FloatingLook&) const = default;
};

class FloatingImage final : public QWidget {
  Q_OBJECT
 public:
  using Shadow = FloatingShadow;
  using Look = FloatingLook;

  FloatingImage(QWidget& host, QPixmap image, QRectF frame, Look look = {});
  ~FloatingImage() override;

  void setImage(QPixmap image);
  // Moves at once (stops a running animation).
  void setFrame(const QRectF& frame);
  // Moves frame and look under `tx`; `done` runs once both have landed (at once without motion).
  void animate(const QRectF& frame, const Look& look, const Transaction& tx, std::function<void()> done = {});

  QRectF frame() const { return frame_.value(); }
  QRectF targetFrame() const { return frame_.target(); }
  Look look() const;
  bool isAnimating() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void landed();
  QPixmap image_;
  Animated<QRectF> frame_;
  Animated<double> radius_;
  Animated<QColor> background_;
  Animated<QColor> shadowColor_;
  Animated<double> shadowRadius_;
  Animated<QPointF> shadowOffset_;
  Animated<double> scale_;
  std::function<void()> done_;
};

}  // namespace Platform::UI
