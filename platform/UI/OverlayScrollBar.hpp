#pragma once

// A thin scroll bar laid over a scroll area's trailing edge instead of Qt's styled one: only a
// rounded thumb, shown while the content scrolls and while the pointer is over the bar's strip,
// fading out a moment after both stop. It widens under the pointer; dragging the thumb scrolls,
// a click beside it moves a page, the wheel over it scrolls the area. The area's own bar stays
// the model (range, position, page) and is never shown, so nothing of the platform style remains
// and the content keeps its whole width.
//
//   UI::OverlayScrollBar::attach(*area, Qt::Vertical, look);

#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include <memory>

#include "platform/UI/Animated.hpp"
#include "platform/UI/OverlayScrollBarLook.hpp"

class QAbstractScrollArea;

namespace Platform::UI {

class OverlayScrollBar final : public QWidget {
  Q_OBJECT
 public:
  using Look = OverlayScrollBarLook;
  // Replaces the area's bar along `orientation` (owned by the area); a second call for the same
  // orientation returns the first one with the new look.
  static OverlayScrollBar& attach(QAbstractScrollArea& area, Qt::Orientation orientation, Look look = {});
  // Lays the bar over the trailing edge of a widget that paints a scrolled document itself (a
  // viewport-sized port): `model` holds range, position and page (it is never shown), and the
  // wheel over the bar goes to the port.
  static OverlayScrollBar& attach(QWidget& port, QScrollBar& model, Qt::Orientation orientation, Look look = {});
  // The one attached to the area along `orientation`, if any.
  static OverlayScrollBar* of(const QAbstractScrollArea& area, Qt::Orientation orientation);

  void setLook(Look look);
  const Look& look() const { return look_; }
  // How much of the bar shows (0 hidden, 1 shown), and whether it is widened.
  double presence() const { return presence_.value(); }
  bool isShowing() const { return showing_; }
  bool isWide() const { return wide_; }
  // The thumb, in this widget's coordinates (empty when there is nothing to scroll).
  QRectF thumbRect() const;
  // Shows the bar as scrolling does, then lets it fade after the delay.
  void flash();

 public:
  ~OverlayScrollBar() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  OverlayScrollBar(QAbstractScrollArea& area, Qt::Orientation orientation, Look look);
  OverlayScrollBar(QWidget& port, QScrollBar& model, Qt::Orientation orientation, Look look);
  void connectModel();
  void lingerEnded();
  QScrollBar& bar() const { return *model_; }
  bool vertical() const { return orientation_ == Qt::Vertical; }
  bool scrollable() const;
  void place();
  void setShowing(bool on);
  void setWide(bool on);
  void scheduleHide();
  // The length of the track and the thumb along the axis, and the thumb's start.
  double trackLength() const;
  double thumbLength() const;
  double thumbStart() const;

  // The area's bar and viewport; the area itself is this widget's parent (a QPointer to it would
  // be read as the area while the area is being destroyed).
  QPointer<QScrollBar> model_;
  QPointer<QWidget> viewport_;
  Qt::Orientation orientation_;
  Look look_;
  Animated<double> presence_;
  Animated<double> thickness_;
  bool showing_ = false;
  bool wide_ = false;
  bool hovered_ = false;
  bool dragging_ = false;
  double dragOrigin_ = 0;  // pointer position along the axis at the press
  int dragValue_ = 0;      // the bar's value at the press
  // The wait before the bar fades, on the animation clock (tests move it frame by frame; a
  // finished wait hides the bar).
  class Linger;
  std::unique_ptr<Linger> linger_;
};

}  // namespace Platform::UI
