/*
 * Lays two gradient strips over the ends of a widget and keeps them there. attach creates an
 * EdgeFade owned by the target, which makes the strips as children of the target and watches its
 * events; place then sizes and raises them whenever the target resizes, is shown or gains a child.
 * Each strip paints from its own copy of the options, so a colour change has to be passed on to
 * both.
 */
#include "platform/UI/EdgeFade.hpp"

#include <QApplication>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace Platform::UI {

namespace {

class Strip final : public QWidget {
 public:
  Strip(QWidget& target, bool leading, const EdgeFade::Options& options)
      : QWidget(&target), target_(&target), leading_(leading), options_(options) {
    setAttribute(Qt::WA_NoSystemBackground);
  }
  void setColor(const QColor& c) {
    options_.color = c;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (options_.thickness <= 0) return;
    QPainter p(this);
    const bool vertical = options_.axis == Axis::vertical;
    const QRectF r = rect();
    // Opaque at the outer edge, clear towards the content.
    QPointF outer = vertical ? (leading_ ? r.topLeft() : r.bottomLeft()) : (leading_ ? r.topLeft() : r.topRight());
    QPointF inner = vertical ? (leading_ ? r.bottomLeft() : r.topLeft()) : (leading_ ? r.topRight() : r.topLeft());
    QLinearGradient g(outer, inner);
    // The clear end keeps the same colour with zero alpha, so only the opacity changes along the
    // strip.
    QColor clear = options_.color;
    clear.setAlphaF(0);
    g.setColorAt(0, options_.color);
    g.setColorAt(1, clear);
    p.fillRect(r, g);
  }
  void wheelEvent(QWheelEvent* event) override {
    // The view beneath scrolls.
    if (target_ != nullptr) QApplication::sendEvent(target_, event);
  }
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }

 private:
  QPointer<QWidget> target_;
  bool leading_;
  EdgeFade::Options options_;
};

}  // namespace

EdgeFade& EdgeFade::attach(QWidget& target, Options options) { return *new EdgeFade(target, options); }  // owned by target

EdgeFade::EdgeFade(QWidget& target, Options options) : QObject(&target), target_(&target), options_(options) {
  strips_[0] = new Strip(target, true, options_);   // owned by target
  strips_[1] = new Strip(target, false, options_);  // owned by target
  // Installed after the strips exist, so adding them does not call back into the filter.
  target.installEventFilter(this);
  place();
}

void EdgeFade::setColor(const QColor& color) {
  options_.color = color;
  for (auto& s : strips_) {
    if (s != nullptr) static_cast<Strip*>(s.data())->setColor(color);
  }
}

void EdgeFade::place() {
  if (target_ == nullptr) return;
  const QRect r = target_->rect();
  // Rounds up to whole pixels: 7.5 gives 8, and a negative thickness gives 0, which hides the
  // strips below.
  const int t = static_cast<int>(std::ceil(std::max(0.0, options_.thickness)));
  if (options_.axis == Axis::vertical) {
    strips_[0]->setGeometry(0, 0, r.width(), t);
    strips_[1]->setGeometry(0, r.height() - t, r.width(), t);
  } else {
    strips_[0]->setGeometry(0, 0, t, r.height());
    strips_[1]->setGeometry(r.width() - t, 0, t, r.height());
  }
  for (auto& s : strips_) {
    s->setVisible(t > 0);
    s->raise();
  }
}

bool EdgeFade::eventFilter(QObject* watched, QEvent* event) {
  // A new child would be stacked above the strips, hence ChildAdded. The pointers are checked
  // because the target, as their parent, may delete the strips before this object.
  if (watched == target_ && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded || event->type() == QEvent::Show)) {
    if (strips_[0] != nullptr && strips_[1] != nullptr) place();
  }
  return false;
}

}  // namespace Platform::UI
