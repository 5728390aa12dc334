/*
 * Paints a rounded rectangle with a linear gradient, turning the hue of its colours by an angle
 * taken from the clock. Showing the view resets start_ and starts the ticker; each paint then
 * works the angle out from the time since start_, so none is stored between frames. The two static
 * functions hold the arithmetic and depend only on their arguments.
 */
#include "app/Sources/Components/AnimatedGradient.hpp"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

#include "platform/UI/Animator.hpp"
#include "platform/UI/FrameTicker.hpp"
#include "platform/UI/Shapes.hpp"

namespace Vorna {

AnimatedGradient::AnimatedGradient(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)), start_(Platform::UI::Animator::shared().now()),
      ticker_(std::make_unique<Platform::UI::FrameTicker>(*this)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Defined here because the header only forward declares FrameTicker, and unique_ptr needs the
// complete type to delete it.
AnimatedGradient::~AnimatedGradient() = default;

void AnimatedGradient::setProps(Props props, const Platform::UI::Transaction&) {
  props_ = std::move(props);
  update();
}

double AnimatedGradient::hueRotation(double elapsed, double duration) {
  if (duration <= 0) return 10;
  // A full swing takes two durations. With duration 2 and elapsed 3, u is 1.5, t is 0.5 and the
  // angle is 0, on the way back to -10.
  double u = std::fmod(elapsed / duration, 2.0);
  if (u < 0) u += 2;
  const double t = u <= 1 ? u : 2 - u;  // linear there and back
  return -10 + 20 * t;
}

double AnimatedGradient::currentHueRotation() const {
  if (Platform::UI::Animator::shared().reducedMotion()) return hueRotation(0, props_.duration);
  return hueRotation(Platform::UI::Animator::shared().now() - start_, props_.duration);
}

QColor AnimatedGradient::rotatedHue(const QColor& c, double degrees) {
  float h = 0, s = 0, l = 0, a = 0;
  c.getHslF(&h, &s, &l, &a);
  if (h < 0) return c;  // achromatic: no hue to turn
  // fmod keeps the sign of its first argument, so a negative result gets 360 added: 5 degrees
  // turned by -10 gives -5, then 355.
  double turned = std::fmod(h * 360.0 + degrees, 360.0);
  if (turned < 0) turned += 360;
  return QColor::fromHslF(static_cast<float>(turned / 360.0), s, l, a);
}

void AnimatedGradient::showEvent(QShowEvent* event) {
  ControlWidget::showEvent(event);
  start_ = Platform::UI::Animator::shared().now();
  ticker_->start();
}

void AnimatedGradient::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF r(rect());
  const double hue = currentHueRotation();
  QLinearGradient gradient(r.left() + props_.startPoint.x() * r.width(), r.top() + props_.startPoint.y() * r.height(),
                           r.left() + props_.endPoint.x() * r.width(), r.top() + props_.endPoint.y() * r.height());
  const auto n = props_.colors.size();
  for (std::size_t i = 0; i < n; ++i) {
    // A single colour would divide by zero, so it goes to 0 and is repeated at 1 after the loop.
    // Three colours land on 0, 0.5 and 1.
    const double at = n == 1 ? 0 : static_cast<double>(i) / static_cast<double>(n - 1);
    gradient.setColorAt(at, rotatedHue(color(props_.colors[i]), hue));
  }
  if (n == 1) gradient.setColorAt(1, rotatedHue(color(props_.colors[0]), hue));
  painter.fillPath(Platform::UI::Shapes::roundedRect(r, Platform::UI::Shapes::CornerRadii::all(props_.cornerRadius)), gradient);
}

}  // namespace Vorna
