#pragma once

#include <functional>
#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"

class QLabel;

namespace Vorna {

class AnimatedSwitch;
class ZelIcon;

// A settings card with an optional symbol, a title and a switch, and a gray description under
// it. The switch is named by the title for assistive technology; Space flips it.
class SettingsToggleRow final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::string symbol;  // none when empty
    std::string title;   // a key of the string catalogue
    std::string description;
    bool isOn = false;
    bool isDisabled = false;
    std::function<void(bool)> onSwitch;
  };
  explicit SettingsToggleRow(Props props, QWidget* parent = nullptr);
  ~SettingsToggleRow() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  AnimatedSwitch* toggle() const { return switch_; }
  QLabel* titleLabel() const { return title_; }
  QLabel* descriptionLabel() const { return description_; }

 protected:
  void textScaleChanged() override;

 private:
  Props props_;
  ZelIcon* icon_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* description_ = nullptr;
  AnimatedSwitch* switch_ = nullptr;
};

}  // namespace Vorna
