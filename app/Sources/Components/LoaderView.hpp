#pragma once

// The indeterminate progress ring: a short arc that runs round a circular track while it grows and
// shrinks, one cycle every 1.6 s. Each frame's phase is a pure function of the time since the
// loader was last shown, so it never drifts.

#include <QElapsedTimer>

#include <memory>

#include "app/Sources/DesignSystem/ControlWidget.hpp"

namespace Platform::UI {
class FrameTicker;
}

namespace Vorna {

struct LoaderAnimationPhase {
  double rotationDegrees = -90;
  double sweep = 0.045;
  bool operator==(const LoaderAnimationPhase&) const = default;

  // The phase `elapsed` seconds into the animation (negative values wrap into the cycle).
  static LoaderAnimationPhase at(double elapsed);
  static double lineWidth(double size);
};

class LoaderView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    double size = 28;
  };
  explicit LoaderView(Props props, QWidget* parent = nullptr);
  ~LoaderView() override;
  // A new size relays out; the spinning goes on where it is.
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  QSize sizeHint() const override;
  double size() const { return props_.size; }
  // The seconds since the cycle last restarted, on the frame clock.
  double elapsed() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  Props props_;
  double start_ = 0;
  std::unique_ptr<Platform::UI::FrameTicker> ticker_;
};

}  // namespace Vorna
