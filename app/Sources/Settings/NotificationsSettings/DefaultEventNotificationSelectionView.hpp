#pragma once

#include <array>
#include <functional>
#include <vector>

#include "app/Sources/Data/Models/EventNotificationType.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Vorna {

class PickerButton;

// The panel of the reminder selector: the four offered reminders, each marked while the shared
// list holds it; a press switches one and the panel stays open.
class DefaultEventNotificationSelectionView final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr double rowSpacing = 2;
  struct Props {
    std::function<void(const EventNotificationType&)> onPress;
  };
  explicit DefaultEventNotificationSelectionView(Props props, QWidget* parent = nullptr);
  ~DefaultEventNotificationSelectionView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  const std::array<PickerButton*, 4>& buttons() const { return buttons_; }
  std::vector<bool> marked() const;

 private:
  void render(const std::vector<EventNotificationType>& list, const Platform::UI::Transaction& tx);

  Props props_;
  Platform::Shared<std::vector<EventNotificationType>> list_;
  std::vector<EventNotificationType> shown_;
  std::array<PickerButton*, 4> buttons_{};
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
