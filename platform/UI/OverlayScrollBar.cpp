/*
 * Draws a thumb over the edge of a scrolling widget and turns pointer input on it into changes of
 * a QScrollBar, which holds the position. Drags and page clicks write to that model, whose
 * valueChanged signal then repaints the bar and flashes it, the route that scrolling from
 * elsewhere takes too. Resizes seen by the event filter and range changes both end in place(). One
 * restartable wait decides the fade: when it runs out with the pointer neither over the bar nor
 * dragging, the thumb fades.
 */
#include "platform/UI/OverlayScrollBar.hpp"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "platform/UI/Animator.hpp"

namespace Platform::UI {

namespace {

QColor defaultColor(const QWidget&) { return QColor(128, 128, 128, 140); }
QColor defaultHoverColor(const QWidget&) { return QColor(128, 128, 128, 200); }

}  // namespace

// The wait between the last activity and the fade. step() returns true until the clock reaches
// deadline_, then calls lingerEnded(); finish() takes the same exit, so a wait cut short leaves
// the same state.
class OverlayScrollBar::Linger final : public AnimationNode {
 public:
  explicit Linger(OverlayScrollBar& bar) : AnimationNode(&bar), bar_(bar) {}
  void start(double seconds) {
    // Starting again during a wait just moves the deadline: scrolls at 0 s and 0.5 s with a 0.9 s
    // delay end the wait at 1.4 s.
    deadline_ = Animator::shared().now() + seconds;
    startTicking();
  }
  void cancel() {
    if (ticking()) stopTicking();
  }
  bool step(double now) override {
    if (now < deadline_) return true;
    bar_.lingerEnded();
    return false;
  }
  void finish() override { bar_.lingerEnded(); }
  // The bar looks the same until the wait ends; only the fade that follows paints.
  bool repaintsOwner() const override { return false; }

 private:
  OverlayScrollBar& bar_;
  double deadline_ = 0;
};

OverlayScrollBar& OverlayScrollBar::attach(QAbstractScrollArea& area, Qt::Orientation orientation, Look look) {
  if (OverlayScrollBar* existing = of(area, orientation)) {
    existing->setLook(std::move(look));
    return *existing;
  }
  return *new OverlayScrollBar(area, orientation, std::move(look));  // owned by the area
}

OverlayScrollBar& OverlayScrollBar::attach(QWidget& port, QScrollBar& model, Qt::Orientation orientation, Look look) {
  for (auto* bar : port.findChildren<OverlayScrollBar*>(Qt::FindDirectChildrenOnly)) {
    if (bar->orientation_ == orientation) {
      bar->setLook(std::move(look));
      return *bar;
    }
  }
  return *new OverlayScrollBar(port, model, orientation, std::move(look));  // owned by the port
}

OverlayScrollBar* OverlayScrollBar::of(const QAbstractScrollArea& area, Qt::Orientation orientation) {
  for (auto* bar : area.findChildren<OverlayScrollBar*>(Qt::FindDirectChildrenOnly)) {
    if (bar->orientation_ == orientation) return bar;
  }
  return nullptr;
}

// presence_ starts at 0, so nothing is painted until the first flash or hover. thickness_ reads
// look_, which must therefore be declared before it.
OverlayScrollBar::OverlayScrollBar(QAbstractScrollArea& area, Qt::Orientation orientation, Look look)
    : QWidget(&area),
      model_(orientation == Qt::Vertical ? area.verticalScrollBar() : area.horizontalScrollBar()),
      viewport_(area.viewport()),
      orientation_(orientation), look_(std::move(look)), presence_(this, 0.0),
      thickness_(this, look_.thickness),
      linger_(std::make_unique<Linger>(*this)) {
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_TranslucentBackground);
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  presence_.onFrame = [this](const double&) { update(); };
  thickness_.onFrame = [this](const double&) { update(); };
  // The area's own bar keeps range, position and page and is never shown.
  if (vertical()) {
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  } else {
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  connectModel();
  area.installEventFilter(this);
  area.viewport()->installEventFilter(this);
  place();
}

OverlayScrollBar::OverlayScrollBar(QWidget& port, QScrollBar& model, Qt::Orientation orientation, Look look)
    : QWidget(&port),
      model_(&model),
      viewport_(&port),
      orientation_(orientation), look_(std::move(look)), presence_(this, 0.0),
      thickness_(this, look_.thickness),
      linger_(std::make_unique<Linger>(*this)) {
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_TranslucentBackground);
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  presence_.onFrame = [this](const double&) { update(); };
  thickness_.onFrame = [this](const double&) { update(); };
  model.hide();
  connectModel();
  port.installEventFilter(this);
  place();
}

void OverlayScrollBar::connectModel() {
  connect(model_, &QScrollBar::valueChanged, this, [this] {
    update();
    flash();
  });
  connect(model_, &QScrollBar::rangeChanged, this, [this] { place(); });
}

// Defined here because the unique_ptr needs the complete Linger type to delete it, and the header
// only declares it.
OverlayScrollBar::~OverlayScrollBar() = default;

void OverlayScrollBar::setLook(Look look) {
  look_ = std::move(look);
  thickness_.set(wide_ ? look_.hoverThickness : look_.thickness, Transaction::none());
  place();
}

// Both pointers turn null when their widgets are destroyed, so a true result also means that bar()
// can be dereferenced.
bool OverlayScrollBar::scrollable() const { return model_ && viewport_ && model_->maximum() > model_->minimum(); }

void OverlayScrollBar::place() {
  if (!viewport_) return;
  // The viewport of an area lies inside it; a port is the bar's own parent.
  const QRect port = viewport_ == parentWidget() ? viewport_->rect() : viewport_->geometry();
  const int strip = static_cast<int>(std::ceil(look_.strip));
  // QRect::right() is left + width - 1, hence the + 1: a port 300 wide with a strip of 12 gives x
  // = 288, covering 288 to 299.
  const QRect frame = vertical() ? QRect(port.right() + 1 - strip, port.top(), strip, port.height())
                                 : QRect(port.left(), port.bottom() + 1 - strip, port.width(), strip);
  if (geometry() != frame) setGeometry(frame);
  // With nothing to scroll the whole strip is hidden, so it takes no pointer input from the
  // content below.
  setVisible(scrollable());
  raise();
  update();
}

double OverlayScrollBar::trackLength() const {
  const double length = vertical() ? height() : width();
  return std::max(0.0, length - 2 * look_.inset);
}

// The thumb takes the share of the track that the page has of the whole document, range + page.
// With a track of 200, a range of 300 and a page of 100 it is 200 * 100 / 400 = 50; a range of
// 9900 would give 2, raised to minimumLength. The outer min wins on a track shorter than that, so
// the thumb never overruns it.
double OverlayScrollBar::thumbLength() const {
  const QScrollBar& model = bar();
  const double range = model.maximum() - model.minimum();
  const double page = std::max(1, model.pageStep());
  const double track = trackLength();
  return std::min(track, std::max(look_.minimumLength, track * page / (range + page)));
}

double OverlayScrollBar::thumbStart() const {
  const QScrollBar& model = bar();
  const double range = model.maximum() - model.minimum();
  const double fraction = range > 0 ? (model.value() - model.minimum()) / range : 0;
  return look_.inset + (trackLength() - thumbLength()) * std::clamp(fraction, 0.0, 1.0);
}

QRectF OverlayScrollBar::thumbRect() const {
  if (!scrollable()) return {};
  const double side = thickness_.value();
  // Measured from the outer edge, so widening grows the thumb inward: in a strip of 12 with an
  // inset of 2, thickness 5 spans 5 to 10 and thickness 8 spans 2 to 10.
  const double across = (vertical() ? width() : height()) - look_.inset - side;
  return vertical() ? QRectF(across, thumbStart(), side, thumbLength()) : QRectF(thumbStart(), across, thumbLength(), side);
}

void OverlayScrollBar::setShowing(bool on) {
  // Scrolling calls this through flash() at each change of value; without the early return each
  // one would set the fade in going again.
  if (on == showing_) return;
  showing_ = on;
  presence_.set(on ? 1.0 : 0.0, Transaction{on ? look_.fadeIn : look_.fadeOut});
}

void OverlayScrollBar::setWide(bool on) {
  if (on == wide_) return;
  wide_ = on;
  thickness_.set(on ? look_.hoverThickness : look_.thickness, Transaction{look_.widen});
}

void OverlayScrollBar::flash() {
  if (!scrollable()) return;
  setShowing(true);
  scheduleHide();
}

void OverlayScrollBar::scheduleHide() {
  linger_->start(std::chrono::duration<double>(look_.hideDelay).count());
}

// Does nothing while the pointer is over the bar or dragging; the leave or release that ends that
// state schedules a new wait, so the bar still fades later.
void OverlayScrollBar::lingerEnded() {
  if (!hovered_ && !dragging_) setShowing(false);
}

bool OverlayScrollBar::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == parent() || watched == viewport_.data()) &&
      (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::LayoutRequest ||
       event->type() == QEvent::Show)) {
    place();
  }
  return QWidget::eventFilter(watched, event);
}

void OverlayScrollBar::paintEvent(QPaintEvent*) {
  const double presence = presence_.value();
  if (presence <= 0 || !scrollable()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto& colour = wide_ ? look_.hoverColor : look_.color;
  QColor fill = colour ? colour(*this) : (wide_ ? defaultHoverColor(*this) : defaultColor(*this));
  fill.setAlphaF(static_cast<float>(fill.alphaF() * presence));
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  const QRectF thumb = thumbRect();
  const double radius = std::min(thumb.width(), thumb.height()) / 2;
  painter.drawRoundedRect(thumb, radius, radius);
}

void OverlayScrollBar::enterEvent(QEnterEvent*) {
  hovered_ = true;
  linger_->cancel();
  setShowing(true);
  setWide(true);
}

void OverlayScrollBar::leaveEvent(QEvent*) {
  hovered_ = false;
  // During a drag the bar stays wide and shown; mouseReleaseEvent() narrows it and starts the wait
  // instead.
  if (!dragging_) {
    setWide(false);
    scheduleHide();
  }
}

void OverlayScrollBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !scrollable()) {
    event->ignore();
    return;
  }
  // Only the position along the axis is compared, so the full width of the strip takes the press,
  // not just the thumb's thickness.
  const double at = vertical() ? event->position().y() : event->position().x();
  const QRectF thumb = thumbRect();
  const double start = vertical() ? thumb.top() : thumb.left();
  const double end = vertical() ? thumb.bottom() : thumb.right();
  if (at < start) {
    bar().triggerAction(QAbstractSlider::SliderPageStepSub);
  } else if (at > end) {
    bar().triggerAction(QAbstractSlider::SliderPageStepAdd);
  } else {
    dragging_ = true;
    dragOrigin_ = at;
    dragValue_ = bar().value();
  }
  setShowing(true);
  setWide(true);
  event->accept();
}

void OverlayScrollBar::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  const double at = vertical() ? event->position().y() : event->position().x();
  const double travel = trackLength() - thumbLength();
  // A thumb that fills the track has no room to move, and travel is the divisor below.
  if (travel <= 0) return;
  const double range = bar().maximum() - bar().minimum();
  // Counted from the press rather than from the previous move, so rounding errors do not add up.
  // With a range of 300 and a travel of 150, 10 pixels from the press add 20 to the value;
  // setValue() keeps the result within the range.
  bar().setValue(dragValue_ + static_cast<int>(std::lround((at - dragOrigin_) * range / travel)));
  event->accept();
}

void OverlayScrollBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = false;
  if (!hovered_) setWide(false);
  scheduleHide();
  event->accept();
}

void OverlayScrollBar::wheelEvent(QWheelEvent* event) {
  // The wheel over the strip scrolls the area as it does over the content.
  if (viewport_) QCoreApplication::sendEvent(viewport_, event);
}

}  // namespace Platform::UI
