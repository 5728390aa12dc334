/*
 * Draws a turning arc over a full ring, its angle and length computed purely from the time since
 * `start_`. Showing the widget resets `start_` and starts the ticker, and each paint asks
 * `LoaderAnimationPhase` for the current state. No animation state is stored between frames, so a
 * late frame still lands in the right place.
 */
#include "app/Sources/Components/LoaderView.hpp"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/UI/Animator.hpp"
#include "platform/UI/FrameTicker.hpp"
#include "platform/UI/Shapes.hpp"

namespace Vorna {

LoaderAnimationPhase LoaderAnimationPhase::at(double elapsed) {
  double u = std::fmod(elapsed, 1.6) / 1.6;
  // fmod keeps the sign of its input, so a negative time is moved back into the 0 to 1 range.
  if (u < 0) u += 1;
  const double t = u <= 0.5 ? u : 1 - u;
  // At 0 seconds the rotation is -90 and the sweep 0.045; at 0.8, u and t are 0.5, giving 90 and
  // 0.42. The second half mirrors the sweep, and 270 degrees equals -90, so the cycle closes
  // without a jump.
  return {360 * u - 90, 0.045 + 0.375 * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * t))};
}

// A tenth of the size, at least 2.5 but at most 0.16 of the size: 40 gives 4, 20 gives 2.5 and 10
// gives 1.6.
double LoaderAnimationPhase::lineWidth(double size) { return std::min(0.16 * size, std::max(2.5, 0.1 * size)); }

LoaderView::LoaderView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(props), start_(Platform::UI::Animator::shared().now()),
      ticker_(std::make_unique<Platform::UI::FrameTicker>(*this)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

LoaderView::~LoaderView() = default;

void LoaderView::setProps(Props props, const Platform::UI::Transaction&) {
  if (props.size == props_.size) return;
  props_ = props;
  updateGeometry();
  update();
}

QSize LoaderView::sizeHint() const {
  const int s = static_cast<int>(std::ceil(props_.size));
  return {s, s};
}

double LoaderView::elapsed() const { return Platform::UI::Animator::shared().now() - start_; }

void LoaderView::showEvent(QShowEvent* event) {
  ControlWidget::showEvent(event);
  start_ = Platform::UI::Animator::shared().now();  // every showing starts with the short arc on top
  ticker_->start();
}

void LoaderView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto phase = LoaderAnimationPhase::at(elapsed());
  const double lw = LoaderAnimationPhase::lineWidth(props_.size);
  const QRectF frame((width() - props_.size) / 2, (height() - props_.size) / 2, props_.size, props_.size);
  // Inset by half the line width so that the stroke stays inside `frame`.
  const QRectF ring = frame.adjusted(lw / 2, lw / 2, -lw / 2, -lw / 2);
  const Platform::UI::Shapes::StrokeStyle style{.width = lw, .cap = Qt::RoundCap};
  painter.setPen(Platform::UI::Shapes::pen(style, color(ZelCore::DesignColor::border())));
  painter.drawEllipse(ring);
  // The arc starts at the rotation (0 = the rightmost point) and runs clockwise.
  painter.setPen(Platform::UI::Shapes::pen(style, color(ZelCore::DesignColor::neutral())));
  // Qt counts arcs in sixteenths of a degree, anticlockwise, hence the factor 16 and the minus
  // signs. A rotation of -90 becomes 1440, the top of the ring.
  painter.drawArc(ring, static_cast<int>(-phase.rotationDegrees * 16), static_cast<int>(-phase.sweep * 360 * 16));
}

}  // namespace Vorna
