#pragma once

// Chooses which tasks the Today lists show: one row per display option in their order, Tomorrow
// with its weekday and This Week with its days and month, the stored option marked. Choosing a row
// tells the owner first and then stores the row's option under "selectedTodayDisplayOption", both
// in one animation; it closes nothing by itself. No screen offers it yet.

#include <array>
#include <functional>

#include "app/Sources/DayTasks/TodayDisplayOption.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Vorna {

class PickerButton;

class TodayDisplayOptionSelectorView final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr double rowSpacing = ZelCore::SpacingManager::medium;

  struct Props {
    std::function<void()> onSelect;
  };
  explicit TodayDisplayOptionSelectorView(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  PickerButton& row(TodayDisplayOption option) const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void render(const Platform::UI::Transaction& tx);
  void choose(TodayDisplayOption option);

  Props props_;
  Platform::Shared<std::string> selected_{SharedKeys::selectedTodayDisplayOption};
  std::array<PickerButton*, allTodayDisplayOptions.size()> rows_{};
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
