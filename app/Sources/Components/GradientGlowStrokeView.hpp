#pragma once

// An animated, blurred gradient outline laid over a view (it takes no clicks): one stroke per
// layer, inside the shape, painted with an angular gradient of five warm stops and blurred. While
// the view is on screen the stops are renewed every `updateInterval` seconds on the continuous
// clock and each layer glides to the new gradient over its own duration; with reduced motion the
// stops are set once and never change.
//
//   GradientGlowStrokeView::attach(*card, {.shape = GradientGlowStrokeView::roundedRect(12), ...});

#include <QColor>
#include <QPainterPath>

#include <functional>
#include <memory>
#include <vector>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "platform/Concurrency/Task.hpp"
#include "platform/UI/Animated.hpp"

namespace Vorna {

struct GlowStop {
  QColor color;
  double location = 0;
  bool operator==(const GlowStop&) const = default;
};

class GradientGlowStrokeView final : public ControlWidget {
  Q_OBJECT
 public:
  using Shape = std::function<QPainterPath(const QRectF&)>;
  struct Props {
    Shape shape;
    std::vector<double> lineWidths;
    std::vector<double> blurs;
    double updateInterval = 2;
    std::vector<double> animationDurations;
    std::function<std::vector<GlowStop>()> gradientGenerator;
  };

  explicit GradientGlowStrokeView(Props props, QWidget* parent = nullptr);
  ~GradientGlowStrokeView() override;
  // The new shape and layers are drawn from the next frame; the stops and their renewals go on.
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  // Lays a glow over `target`, following its size, taking no clicks.
  static GradientGlowStrokeView* attach(QWidget& target, Props props);
  static Shape roundedRect(double cornerRadius);

  // Five stops (red, orange, FF9A5A, FF6B86, FFC276) at random locations in [0, 1), ascending.
  static std::vector<GlowStop> makeStops();
  // The smallest of the counts of line widths, blurs and durations.
  std::size_t layerCount() const;
  const std::vector<GlowStop>& stops() const { return stops_; }
  // How many times the stops were renewed since the view was made.
  int renewals() const { return renewals_; }
  // Layer `i`'s stops as presented (gliding to `stops()`).
  std::vector<GlowStop> presentedStops(std::size_t layer) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Layer {
    std::vector<GlowStop> from;
    std::unique_ptr<Platform::UI::Animated<double>> progress;
  };
  void renew();
  void scheduleNext();
  void setStops(std::vector<GlowStop> stops);

  Props props_;
  std::vector<GlowStop> stops_;
  std::vector<Layer> layers_;
  Platform::AnyTaskHandle task_;
  int renewals_ = 0;
};

}  // namespace Vorna
