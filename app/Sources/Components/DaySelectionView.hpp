#pragma once

// One day of the date picker's grid: the day of the month (a filled star for today), the month's
// abbreviation above the first of a month, the accent mark when it is the selected day, a faint
// mark under the pointer, and, when asked, the band of the range the planner shows. A disabled
// day is half transparent and answers nothing. A click, Space or Return on an enabled day reports
// the tap.

#include <QColor>

#include <functional>
#include <memory>
#include <optional>

#include "app/Sources/Components/DaySelection.hpp"
#include "app/Sources/Components/PaintedButton.hpp"
#include "platform/Base/Calendar.hpp"

namespace Platform::UI {
class HoverTracker;
}

namespace Vorna {

class DaySelectionView final : public PaintedButton {
  Q_OBJECT
 public:
  struct Props {
    bool disabled = false;
    bool isInsideOverlay = true;
    DaySelection daySelection{Platform::Date(0), std::nullopt};
    Platform::Date selectedDate;
    bool showDisplayHighlight = false;
    // The range the planner shows ("displayStartDate" to "displayEndDate").
    Platform::Date displayStartDate;
    Platform::Date displayEndDate;
    Platform::Date now;  // what "today" and "past" are judged by
    Platform::Calendar calendar = Platform::Calendar::current();
    std::function<void()> onTap;
  };
  explicit DaySelectionView(Props props, QWidget* parent = nullptr);
  ~DaySelectionView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  const Props& props() const { return props_; }

  bool isSelected() const;
  bool isToday() const;
  bool isPast() const;
  bool isHighlighted() const;
  double leadingCornerRadius() const;
  double trailingCornerRadius() const;
  QColor dayNumberColor() const;
  QColor monthLabelColor() const;
  QColor starColor() const;
  bool isHovering() const { return hovering_; }
  // "Tuesday, 3 March 2026" in the calendar's locale.
  QString accessibleDate() const;

  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return width; }

 protected:
  void activated() override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintContent(QPainter& painter) override;

 private:
  bool isStartDay() const;
  bool isEndDay() const;
  bool isInsideRange() const;
  void describe();
  Props props_;
  bool hovering_ = false;
  std::unique_ptr<Platform::UI::HoverTracker> hover_;  // goes first: its callbacks use the members
};

}  // namespace Vorna
