#pragma once

// The panel of the header's type selector: "Event" always, then "Out of office" and "Focus time"
// where the calendar takes Google's status events. The row of the current type is marked; a
// pressed row reports its type and closes the panel.

#include <functional>
#include <vector>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/Models/EventType.hpp"

namespace Vorna {

class PickerButton;

class MacEventTypeSelectorContent final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr double width = 220;
  struct Props {
    ZelCore::EventType selectedType = ZelCore::EventType::defaultEvent;
    bool supportsGoogleStatusEvents = false;
    std::function<void(ZelCore::EventType)> onSelected;
  };
  explicit MacEventTypeSelectorContent(Props props, QWidget* parent = nullptr);

  // The types offered, in order.
  static std::vector<ZelCore::EventType> offeredTypes(bool supportsGoogleStatusEvents);
  const std::vector<PickerButton*>& rows() const { return rows_; }

 private:
  Props props_;
  std::vector<PickerButton*> rows_;
};

}  // namespace Vorna
