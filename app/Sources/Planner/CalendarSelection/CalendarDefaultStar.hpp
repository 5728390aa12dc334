#pragma once

// The star of a calendar in the calendars panel: filled yellow on the default calendar for new
// events, hollow grey on the others. A click (or Space) runs `action`. For assistive technology
// it is the toggle "Default calendar", described by the calendar's title.

#include <functional>
#include <string>

#include "app/Sources/Components/PaintedButton.hpp"

namespace Vorna {

class CalendarDefaultStar final : public PaintedButton {
  Q_OBJECT
 public:
  struct Props {
    std::string title;  // the calendar's
    bool isDefault = false;
    std::function<void()> action;
  };
  explicit CalendarDefaultStar(Props props, QWidget* parent = nullptr);
  void setProps(Props props);
  const Props& props() const { return props_; }
  QSize sizeHint() const override;

 protected:
  void activated() override;
  void paintContent(QPainter& painter) override;
  void textScaleChanged() override { updateGeometry(); }

 private:
  Props props_;
};

}  // namespace Vorna
