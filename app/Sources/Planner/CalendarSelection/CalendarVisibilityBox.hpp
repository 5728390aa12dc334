#pragma once

// The check box of a calendar in the calendars panel: a small rounded square in the calendar's
// colour, with a white check mark while the calendar shows. A click (or Space) runs `action`;
// the owner decides what the visibility becomes. For assistive technology it is the check box
// "Show <title>".

#include <functional>
#include <string>

#include "app/Sources/Components/PaintedButton.hpp"

namespace Vorna {

class CalendarVisibilityBox final : public PaintedButton {
  Q_OBJECT
 public:
  struct Props {
    std::string title;  // the calendar's
    std::string color;  // hex text
    bool isVisible = true;
    std::function<void()> action;
  };
  // `pressStyle`: how a press shows (local calendars press like buttons, Google ones stay plain).
  CalendarVisibilityBox(Props props, Platform::UI::PressStyle pressStyle, QWidget* parent = nullptr);
  void setProps(Props props);
  const Props& props() const { return props_; }
  QSize sizeHint() const override;

 protected:
  void activated() override;
  void paintContent(QPainter& painter) override;

 private:
  Props props_;
};

}  // namespace Vorna
