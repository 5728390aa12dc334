/*
 * Paints a picture over its host, with a frame and look that can animate, and calls back when the
 * movement ends. The widget covers the whole host and only the painted frame moves inside it.
 * animate stores the callback and hands new targets to the animated values; frame_ settling leads
 * to landed, which runs the callback. The filter on the host keeps the widget at full size and on
 * top.
 */
#include "platform/UI/FloatingImage.hpp"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace Platform::UI {

namespace {
// Folds opacity into alpha: alpha 0.5 at opacity 0.4 gives 0.2. look() therefore reports opacity
// 1, and its result can be passed back without fading the shadow twice.
QColor shadowColour(const FloatingImage::Shadow& s) {
  QColor c = s.color;
  c.setAlphaF(static_cast<float>(std::clamp(c.alphaF() * s.opacity, 0.0, 1.0)));
  return c;
}
}  // namespace

FloatingImage::FloatingImage(QWidget& host, QPixmap image, QRectF frame, Look look)
    : QWidget(&host),
      image_(std::move(image)),
      frame_(this, frame),
      radius_(this, look.cornerRadius),
      background_(this, look.background),
      shadowColor_(this, shadowColour(look.shadow)),
      shadowRadius_(this, look.shadow.radius),
      shadowOffset_(this, look.shadow.offset),
      scale_(this, look.scale) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(host.rect());
  host.installEventFilter(this);
  frame_.settled = [this] { landed(); };
  show();
  raise();
}

FloatingImage::~FloatingImage() = default;

void FloatingImage::setImage(QPixmap image) {
  image_ = std::move(image);
  update();
}

void FloatingImage::setFrame(const QRectF& frame) {
  frame_.set(frame, Transaction::none());
  update();
}

FloatingImage::Look FloatingImage::look() const {
  Look l;
  l.cornerRadius = radius_.value();
  l.background = background_.value();
  l.shadow.color = shadowColor_.value();
  l.shadow.opacity = 1;
  l.shadow.radius = shadowRadius_.value();
  l.shadow.offset = shadowOffset_.value();
  l.scale = scale_.value();
  return l;
}

bool FloatingImage::isAnimating() const { return frame_.isAnimating() || scale_.isAnimating(); }

void FloatingImage::animate(const QRectF& frame, const Look& look, const Transaction& tx, std::function<void()> done) {
  // Replaces a callback still waiting, which then never runs. It is stored before the values are
  // set, so that a frame that settles at once finds it.
  done_ = std::move(done);
  radius_.set(look.cornerRadius, tx);
  background_.set(look.background, tx);
  shadowColor_.set(shadowColour(look.shadow), tx);
  shadowRadius_.set(look.shadow.radius, tx);
  shadowOffset_.set(look.shadow.offset, tx);
  scale_.set(look.scale, tx);
  // Compared before frame_ is set, while value() still gives the old position. Without movement,
  // landed is called directly.
  const bool moves = tx.animates() && frame != frame_.value();
  frame_.set(frame, tx);
  update();
  if (!moves) landed();
}

void FloatingImage::landed() {
  if (frame_.isAnimating() || !done_) return;
  // Taken out of the member first, so it runs once, may call animate again, and outlives this
  // image if it destroys it.
  auto done = std::exchange(done_, {});
  done();  // may destroy this image
}

bool FloatingImage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
    setGeometry(parentWidget()->rect());
    raise();
  }
  return false;
}

void FloatingImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF f = frame_.value();
  const QPointF centre = f.center();
  painter.translate(centre);
  painter.scale(scale_.value(), scale_.value());
  painter.translate(-centre);
  QPainterPath shape;
  shape.addRoundedRect(f, radius_.value(), radius_.value());
  // A soft shadow from a few widening, fainter copies of the shape: cheap and good enough for
  // something that is on screen for a fraction of a second.
  const QColor shadow = shadowColor_.value();
  if (shadow.alphaF() > 0 && shadowRadius_.value() > 0) {
    // A radius of 6 gives 3 layers, grown by 6, 4 and 2, each with a third of the alpha; they
    // overlap most near the shape, which makes the shadow darkest there.
    const int layers = std::clamp(static_cast<int>(std::ceil(shadowRadius_.value() / 2)), 1, 8);
    for (int i = layers; i >= 1; --i) {
      const double grow = shadowRadius_.value() * i / layers;
      QColor c = shadow;
      c.setAlphaF(static_cast<float>(shadow.alphaF() / layers));
      QPainterPath layer;
      layer.addRoundedRect(f.translated(shadowOffset_.value()).adjusted(-grow, -grow, grow, grow),
                           radius_.value() + grow, radius_.value() + grow);
      painter.fillPath(layer, c);
    }
  }
  // Set after the shadow, which reaches outside the shape and would be cut off.
  painter.setClipPath(shape);
  if (background_.value().alphaF() > 0) painter.fillPath(shape, background_.value());
  if (!image_.isNull()) painter.drawPixmap(f, image_, QRectF(image_.rect()));
}

}  // namespace Platform::UI
