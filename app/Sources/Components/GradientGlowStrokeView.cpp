/*
 * Paints one gradient stroke per layer into an off-screen image, blurs it and draws it over the
 * widget. Showing the widget renews the stops through the generator and, unless motion is reduced,
 * starts a chain of delayed tasks in which each renews the stops and schedules the next; hiding
 * cancels it. `stops_` is the target all layers share, while each layer keeps its own starting
 * stops and progress, and painting blends the two. `layers_` must stay as long as `layerCount()`,
 * because layer numbers index the arrays in `props_`.
 */
#include "app/Sources/Components/GradientGlowStrokeView.hpp"

#include <QConicalGradient>
#include <QEvent>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "platform/UI/Animator.hpp"
#include "platform/UI/Delay.hpp"
#include "platform/UI/Shapes.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
using Platform::UI::Transaction;

namespace {

// Three box-blur passes approximate a Gaussian of that radius, in place, on a premultiplied image.
// The layer is a stroke, transparent almost everywhere: where the window holds only transparent
// pixels the blurred pixel is transparent already, so each pass jumps ahead to the next pixel
// that enters the window with some colour, and costs what the stroke covers, not the whole card.
void blur(QImage& image, int radius) {
  if (radius <= 0) return;
  const int w = image.width(), h = image.height();
  uchar* const bits = image.bits();  // one detach, not one per pixel
  const qsizetype stride = image.bytesPerLine();
  auto pass = [&](bool horizontal) {
    const int lines = horizontal ? h : w, length = horizontal ? w : h;
    std::vector<QRgb> line(static_cast<std::size_t>(length));
    for (int l = 0; l < lines; ++l) {
      auto at = [&](int i) -> QRgb& {
        return horizontal ? reinterpret_cast<QRgb*>(bits + l * stride)[i] : reinterpret_cast<QRgb*>(bits + i * stride)[l];
      };
      // Work from a copy of the line: results overwrite the image, but the original pixels are
      // still needed when they leave the window.
      for (int i = 0; i < length; ++i) line[static_cast<std::size_t>(i)] = at(i);
      int acc[4] = {0, 0, 0, 0};
      // With radius 2 the window is 5 pixels wide. The divisor stays 5 at the ends of a line too,
      // so positions outside the image count as transparent and the glow fades there.
      const int window = 2 * radius + 1;
      auto add = [&](int i, int sign) {
        if (i < 0 || i >= length) return;
        const QRgb p = line[static_cast<std::size_t>(i)];
        acc[0] += sign * qAlpha(p);
        acc[1] += sign * qRed(p);
        acc[2] += sign * qGreen(p);
        acc[3] += sign * qBlue(p);
      };
      const auto empty = [&] { return acc[0] == 0 && acc[1] == 0 && acc[2] == 0 && acc[3] == 0; };
      // Load indices -radius to radius - 1. The loop adds i + radius before writing and removes i
      // - radius after, so pixel i averages exactly i - radius to i + radius.
      for (int i = -radius; i < radius; ++i) add(i, 1);
      for (int i = 0; i < length; ++i) {
        if (empty()) {
          // Every pixel in the window is transparent: skip to where a coloured one enters it.
          int next = i + radius;
          while (next < length && line[static_cast<std::size_t>(next)] == 0) ++next;
          // Nothing coloured is left to enter, so the rest of the line is transparent already.
          if (next >= length) break;
          // With radius 2, i = 10 and the first coloured pixel at 20, i jumps to 18, whose window
          // ends at 20. The sums stay right because the pixels passed over are all zero.
          i = std::max(i, next - radius);
        }
        add(i + radius, 1);
        // Colour and alpha are divided alike, so no colour exceeds its alpha and the pixel stays
        // validly premultiplied.
        at(i) = qRgba(acc[1] / window, acc[2] / window, acc[3] / window, acc[0] / window);
        add(i - radius, -1);
      }
    }
  };
  for (int k = 0; k < 3; ++k) {
    pass(true);
    pass(false);
  }
}

// Blends stops pairwise by index: a location going from 0.2 to 0.6 is at 0.3 when t is 0.25. Lists
// of different lengths cannot be paired, so the target is returned at once.
std::vector<GlowStop> mix(const std::vector<GlowStop>& from, const std::vector<GlowStop>& to, double t) {
  if (from.size() != to.size() || t >= 1) return to;  // settled: exactly the new stops
  std::vector<GlowStop> out;
  out.reserve(to.size());
  for (std::size_t i = 0; i < to.size(); ++i) {
    const QColor a = from[i].color, b = to[i].color;
    const auto lerp = [t](double x, double y) { return x + (y - x) * t; };
    out.push_back({QColor::fromRgbF(static_cast<float>(lerp(a.redF(), b.redF())), static_cast<float>(lerp(a.greenF(), b.greenF())),
                                    static_cast<float>(lerp(a.blueF(), b.blueF())), static_cast<float>(lerp(a.alphaF(), b.alphaF()))),
                   lerp(from[i].location, to[i].location)});
  }
  return out;
}

}  // namespace

GradientGlowStrokeView::GradientGlowStrokeView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)), stops_(makeStops()) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Painting calls the shape without checking it, and calling an empty std::function throws, so a
  // missing one is replaced here and in `setProps`.
  if (!props_.shape) props_.shape = roundedRect(ZelCore::Radius::card);
  for (std::size_t i = 0; i < layerCount(); ++i) {
    // Progress 1 means settled, so the first frame shows `stops_` without a glide.
    layers_.push_back({stops_, std::make_unique<Platform::UI::Animated<double>>(this, 1.0)});
  }
}

GradientGlowStrokeView::~GradientGlowStrokeView() { task_.cancel(); }

void GradientGlowStrokeView::setProps(Props props, const Transaction&) {
  props_ = std::move(props);
  if (!props_.shape) props_.shape = roundedRect(ZelCore::Radius::card);
  // Surviving layers keep their glide; only surplus ones at the end are dropped, and added ones
  // start settled on the current stops.
  layers_.resize(std::min(layers_.size(), layerCount()));
  while (layers_.size() < layerCount()) {
    layers_.push_back({stops_, std::make_unique<Platform::UI::Animated<double>>(this, 1.0)});
  }
  update();
}

GradientGlowStrokeView* GradientGlowStrokeView::attach(QWidget& target, Props props) {
  auto* glow = new GradientGlowStrokeView(std::move(props), &target);  // owned by the target
  glow->setGeometry(target.rect());
  // The filter is how the glow learns that the target was resized; see `eventFilter`.
  target.installEventFilter(glow);
  glow->raise();
  glow->show();
  return glow;
}

GradientGlowStrokeView::Shape GradientGlowStrokeView::roundedRect(double radius) {
  return [radius](const QRectF& r) {
    return Platform::UI::Shapes::roundedRect(r, Platform::UI::Shapes::CornerRadii::all(radius));
  };
}

std::vector<GlowStop> GradientGlowStrokeView::makeStops() {
  // Resolved for the light appearance whatever the current one is, so the glow has the same
  // colours in dark mode.
  const ZelCore::Appearance light = ZelCore::Appearance::light;
  const QColor colours[] = {Theme::resolve(DC::red(), light), Theme::resolve(DC::orange(), light),
                            Theme::qColor(ZelCore::Color::fromHex("FF9A5A")), Theme::qColor(ZelCore::Color::fromHex("FF6B86")),
                            Theme::qColor(ZelCore::Color::fromHex("FFC276"))};
  std::random_device source;
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<GlowStop> stops;
  for (const auto& c : colours) {
    double at = unit(source);
    // Rounding can make the distribution return its upper bound, so 1.0 is moved to the largest
    // double below it.
    if (at >= 1.0) at = std::nextafter(1.0, 0.0);
    stops.push_back({c, at});
  }
  // Sorting by location makes the order of the colours random as well, and a later glide pairs
  // stops by rank, not by colour.
  std::sort(stops.begin(), stops.end(), [](const GlowStop& a, const GlowStop& b) { return a.location < b.location; });
  return stops;
}

// Four widths, four blurs and three durations give three layers; surplus entries are ignored.
std::size_t GradientGlowStrokeView::layerCount() const {
  return std::min({props_.lineWidths.size(), props_.blurs.size(), props_.animationDurations.size()});
}

std::vector<GlowStop> GradientGlowStrokeView::presentedStops(std::size_t layer) const {
  const auto& l = layers_.at(layer);
  return mix(l.from, stops_, l.progress->value());
}

void GradientGlowStrokeView::setStops(std::vector<GlowStop> stops) {
  const bool reduce = Platform::UI::Animator::shared().reducedMotion();
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    auto& layer = layers_[i];
    // Must run before `stops_` is replaced and progress is reset: it freezes the blend now on
    // screen as the new start, so a renewal in mid-glide causes no jump.
    layer.from = mix(layer.from, stops_, layer.progress->value());  // from where it is now
    layer.progress->set(0.0, Transaction::none());
    layer.progress->set(1.0, reduce ? Transaction::none()
                                    : Transaction{Platform::Animation::easeInOut(props_.animationDurations[i])});
  }
  stops_ = std::move(stops);
  ++renewals_;
  update();
}

void GradientGlowStrokeView::renew() {
  // Without a generator the stops made by the constructor stay and `renewals_` does not count up.
  if (props_.gradientGenerator) setStops(props_.gradientGenerator());
}

void GradientGlowStrokeView::scheduleNext() {
  // The interval is read anew for each link of the chain, so one changed by `setProps` applies
  // from the next scheduling.
  const auto interval = std::chrono::duration_cast<Platform::Duration>(std::chrono::duration<double>(props_.updateInterval));
  task_ = Platform::UI::after(interval, *this, [this] {
    if (!isVisible()) return;  // hidden meanwhile: the renewals start again when it shows
    renew();
    scheduleNext();
  });
}

void GradientGlowStrokeView::showEvent(QShowEvent* event) {
  ControlWidget::showEvent(event);
  // Drop a pending renewal first, so that two chains never run side by side. The renewal below
  // happens even with reduced motion; only the repetition is left out.
  task_.cancel();
  renew();
  if (Platform::UI::Animator::shared().reducedMotion()) return;
  scheduleNext();
}

void GradientGlowStrokeView::hideEvent(QHideEvent* event) {
  ControlWidget::hideEvent(event);
  task_.cancel();
}

bool GradientGlowStrokeView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    raise();
  }
  // The resize is only observed; the base class decides whether the event goes on to the target.
  return ControlWidget::eventFilter(watched, event);
}

void GradientGlowStrokeView::paintEvent(QPaintEvent*) {
  if (width() <= 0 || height() <= 0) return;
  QPainter painter(this);
  const double dpr = devicePixelRatioF();
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    const double lw = props_.lineWidths[i];
    // The image is in device pixels: 100 x 50 points at a ratio of 2 need 200 x 100. Setting the
    // ratio below lets the drawing code keep using points.
    QImage layer((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
      // This painter's scope must end before the blur, which writes to the image's pixels
      // directly.
      QPainter p(&layer);
      p.setRenderHint(QPainter::Antialiasing);
      // A stroke is centred on its path, so insetting by half its width keeps it inside the
      // widget: a width of 4 moves the path in by 2.
      const QRectF inset = QRectF(rect()).adjusted(lw / 2, lw / 2, -lw / 2, -lw / 2);
      // Angular from 3 o'clock, clockwise (Qt's conical gradient turns the other way).
      QConicalGradient gradient(inset.center(), 0);
      // Location 0.25 becomes 0.75, three quarters of a turn anticlockwise, which is 6 o'clock: a
      // quarter turn clockwise as intended.
      for (const auto& s : presentedStops(i)) gradient.setColorAt(std::clamp(1.0 - s.location, 0.0, 1.0), s.color);
      QPen pen(QBrush(gradient), lw);
      pen.setMiterLimit(10);
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      p.drawPath(props_.shape(inset));
    }
    // The blur counts device pixels, so 4 points at a ratio of 1.5 give a radius of 6.
    blur(layer, static_cast<int>(std::lround(props_.blurs[i] * dpr)));
    painter.drawImage(QPointF(0, 0), layer);
  }
}

}  // namespace Vorna
