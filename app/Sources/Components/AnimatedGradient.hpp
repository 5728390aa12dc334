#pragma once

// A rounded surface filled with a linear gradient whose hue swings slowly between -10 and +10
// degrees while it is on screen: from -10 on showing, to +10 over `duration` seconds, back again,
// without end. The phase is a pure function of the time since the view was last shown.

#include <QColor>
#include <QPointF>

#include <memory>
#include <vector>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"

namespace Platform::UI {
class FrameTicker;
}

namespace Vorna {

class AnimatedGradient final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::vector<ZelCore::ThemedColor> colors;
    double duration = 1;
    QPointF startPoint{0, 0.5};  // unit points within the view (leading)
    QPointF endPoint{1, 0.5};    // (trailing)
    double cornerRadius = ZelCore::Radius::row;
  };
  explicit AnimatedGradient(Props props, QWidget* parent = nullptr);
  ~AnimatedGradient() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  // The hue rotation `elapsed` seconds after showing: -10 at 0, +10 at `duration`, -10 at twice it.
  static double hueRotation(double elapsed, double duration);
  double currentHueRotation() const;
  // `c` with its hue turned by `degrees`.
  static QColor rotatedHue(const QColor& c, double degrees);

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  Props props_;
  double start_ = 0;
  std::unique_ptr<Platform::UI::FrameTicker> ticker_;
};

}  // namespace Vorna
