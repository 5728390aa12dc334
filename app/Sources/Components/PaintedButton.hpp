#pragma once

// The base of painted buttons: a press effect (opacity, scale, pointing hand), a click or Space
// (and, where asked, Return) that runs `activated()`, and a paint pass already faded and scaled by
// the press.

#include <QPainter>

#include <functional>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "platform/UI/PressEffect.hpp"

namespace Vorna {

class PaintedButton : public ControlWidget {
  Q_OBJECT
 public:
  // The keys that press the button while it has the focus.
  enum class Keys { space, spaceAndReturn };
  PaintedButton(Platform::UI::PressStyle style, QWidget* parent, Keys keys = Keys::space);

 protected:
  // A click, Space, or (with `Keys::spaceAndReturn`) Return and Enter.
  virtual void activated() = 0;
  virtual void paintContent(QPainter& painter) = 0;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  const Platform::UI::PressEffect& press() const { return *press_; }

 private:
  Platform::UI::PressEffect* press_;
  Keys keys_;
};

}  // namespace Vorna
