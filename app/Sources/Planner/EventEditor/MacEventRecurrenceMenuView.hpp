#pragma once

// The menu under the event form's repeat row: one quick rule per frequency anchored on the event's
// start ("Every week", "Every Wednesday"), "Custom..." and, while the event repeats, a divider and
// "Does not repeat". It knows nothing of the editor: each row reports to its callback and then
// closes the enclosing selector panel (the rows are single-choice picker rows inside an overlay).

#include <functional>
#include <vector>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/Models/Recurrence.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"

namespace Platform::UI {
class Box;
}

namespace Vorna {

class PickerButton;

class MacEventRecurrenceMenuView final : public ControlWidget {
  Q_OBJECT
 public:
  using Frequency = ZelCore::Recurrence::Frequency;
  static constexpr double menuWidth = 240;

  struct Props {
    std::vector<Frequency> quickFrequencies;
    Platform::Date anchorDate;
    bool hasRecurrence = false;
    std::function<void(ZelCore::Recurrence)> onQuickSelected;
    std::function<void()> onCustomSelected;
    std::function<void()> onClearSelected;
    // The calendar the anchor is read in (the user's unless given).
    Platform::Calendar calendar = Platform::Calendar::autoupdatingCurrent();
  };
  explicit MacEventRecurrenceMenuView(Props props, QWidget* parent = nullptr);
  ~MacEventRecurrenceMenuView() override;

  // The rule a quick row hands over: the draft of that frequency from the anchor, interval 1.
  static ZelCore::Recurrence quickRule(Frequency frequency, Platform::Date anchor, const Platform::Calendar& calendar);

  PickerButton* quickRow(Frequency frequency) const;
  PickerButton* customRow() const { return custom_; }
  PickerButton* clearRow() const { return clear_; }
  // The shown rows, top to bottom.
  std::vector<PickerButton*> shownRows() const;
  bool showsDivider() const;

 private:
  Props props_;
  std::vector<PickerButton*> quick_;
  PickerButton* custom_ = nullptr;
  PickerButton* clear_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
};

}  // namespace Vorna
