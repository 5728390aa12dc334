#pragma once

// A whole number inside a closed range, changed by a fixed step: a minus button, the value and a
// plus button. A button is live while its step can still move the value; a press adds the step
// and clamps into the range. The value shown is always inside the range: whenever the control
// comes on screen or the owner's value changes (`refresh`), an outside value is pulled back in and
// written back. One accessibility element: the label, the value, increase and decrease actions.

#include <cstdint>
#include <string>

#include "app/Sources/Components/Binding.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "platform/UI/Animated.hpp"

namespace Vorna {

class ZelNumberStepper final : public ControlWidget {
  Q_OBJECT
 public:
  struct Range {
    std::int64_t lower = 0;
    std::int64_t upper = 0;
  };
  struct Props {
    LocalizedStringKey accessibilityLabel;
    Binding<std::int64_t> value;
    Range range;
    std::int64_t step = 1;
  };
  enum class Side { minus, plus };

  explicit ZelNumberStepper(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  // The owner's value changed: clamp it into the range (writing it back) and show it.
  void refresh();

  // `value` plus `amount`, raised to the lower bound, then lowered to the upper bound.
  static std::int64_t clamped(std::int64_t value, Range range);
  static std::int64_t adding(std::int64_t value, std::int64_t amount, Range range);
  // A button is live while its step can still move the value.
  bool isLive(Side side) const;
  void press(Side side);
  std::int64_t shownValue() const { return shown_; }
  QString valueText() const;
  QRectF buttonRect(Side side) const;
  // "Decrease"/"Increase" and "Changes the value by N." for the step buttons.
  static QString buttonLabel(Side side);
  QString buttonHint() const;

  QSize sizeHint() const override;

 protected:
  void showEvent(QShowEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void adjust(std::int64_t amount, const Platform::UI::Transaction& tx);
  void display(std::int64_t value, const Platform::UI::Transaction& tx);
  void updateAccessibility();

  Props props_;
  std::int64_t shown_ = 0;
  std::int64_t previous_ = 0;
  Platform::UI::Animated<double> roll_;  // 1 when the new digits start below, 0 when in place
};

}  // namespace Vorna
