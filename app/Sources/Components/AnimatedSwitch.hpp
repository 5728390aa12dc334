#pragma once

// The application's on/off switch: an 18 by 11 track (accent when on, light grey when off, 0.75
// while hovered, faded when disabled) with a sliding 9-point knob. A click flips the shown value
// and reports it; a change of the owner's value moves the knob without reporting. Tab reaches it
// and Space flips it, as a click does; it shows its focus with the focus border.

#include <functional>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "platform/UI/Animated.hpp"

namespace Vorna {

class AnimatedSwitch final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr double switchWidth = 18, switchHeight = 11, knobSize = 9, animationDuration = 0.3;
  struct Props {
    bool isOn = false;
    bool isDisabled = false;
    std::function<void(bool)> onSwitch;
  };
  explicit AnimatedSwitch(Props props, QWidget* parent = nullptr);
  // The owner's value: followed when it changes (not reported back), the knob on its own spring.
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  bool isOn() const { return isOn_; }
  bool isHovering() const { return hovering_; }
  // The knob's presented offset from the centre: +3.5 on, -3.5 off.
  double knobOffset() const { return knob_.value(); }
  QColor trackColor() const;
  QSize sizeHint() const override { return {18, 11}; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void toggle();
  void moveTo(bool on, const Platform::UI::Transaction& knobTx);
  static double offset(bool on) { return on ? (switchWidth - knobSize) / 2 - 1 : -((switchWidth - knobSize) / 2 - 1); }

  Props props_;
  bool isOn_;
  bool externalIsOn_;
  bool hovering_ = false;
  Platform::UI::Animated<double> knob_;
  Platform::UI::Animated<QColor> track_;
};

// The small pill with the word "Draft".
class DraftBadge final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {};  // the badge always reads "Draft"
  explicit DraftBadge(Props props = {}, QWidget* parent = nullptr);
  void setProps(Props, const Platform::UI::Transaction& = Platform::UI::Transaction::current()) {}
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace Vorna
