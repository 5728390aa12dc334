#pragma once

// The base of painted buttons: a press effect (opacity, scale, pointing hand), a click or Space
// that runs `activated()`, and a paint pass already faded and scaled by the press.

#include <QPainter>

#include <functional>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "platform/UI/PressEffect.hpp"

namespace Vorna {

class PaintedButton : public ControlWidget {
  Q_OBJECT
 public:
  PaintedButton(Platform::UI::PressStyle style, QWidget* parent);

 protected:
  // A click, Space, or (for focusable buttons) Return.
  virtual void activated() = 0;
  virtual void paintContent(QPainter& painter) = 0;
  void paintEvent(QPaintEvent* event) override;
  const Platform::UI::PressEffect& press() const { return *press_; }

 private:
  Platform::UI::PressEffect* press_;
};

}  // namespace Vorna
