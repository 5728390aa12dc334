#pragma once

// The settings a focus-time or out-of-office event brings: a switch that turns declining of
// conflicting invitations on or off and, while on, the choice between declining only new
// invitations or new and existing ones (the current one marked). It reports each choice and shows
// what its owner passes back.

#include <functional>
#include <optional>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/Models/EventAutoDeclineMode.hpp"

namespace Platform::UI {
class Box;
class TextLeaf;
}  // namespace Platform::UI

namespace Vorna {

class AnimatedSwitch;
class PickerButton;

class EventAutoDeclineSection final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::optional<ZelCore::EventAutoDeclineMode> mode;
    std::function<void(bool)> onToggle;
    std::function<void(ZelCore::EventAutoDeclineMode)> onModeSelected;
  };
  explicit EventAutoDeclineSection(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  // Declining is on: a mode other than none.
  static bool isOn(const std::optional<ZelCore::EventAutoDeclineMode>& mode);
  AnimatedSwitch& toggle() const { return *switch_; }
  PickerButton& newOnlyOption() const { return *newOnly_; }
  PickerButton& newAndCurrentOption() const { return *newAndCurrent_; }
  bool showsOptions() const;

 protected:
  void textScaleChanged() override;

 private:
  void apply(const Platform::UI::Transaction& tx);

  Props props_;
  AnimatedSwitch* switch_ = nullptr;
  PickerButton* newOnly_ = nullptr;
  PickerButton* newAndCurrent_ = nullptr;
  Platform::UI::TextLeaf* label_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
};

}  // namespace Vorna
