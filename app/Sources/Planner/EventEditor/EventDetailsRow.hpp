#pragma once

// The event form's row of dates and times: the start column (its day, and its time unless the
// event lasts all day), an arrow, the end column, free space and the "All Day" switch. Each day
// and time is a selector button opening its picker beside it. Two rules hold before anything is
// reported: a new start time moves the end with it (the length stays), and an end time at or
// before the start is refused with a warning. An all-day event's stored end is the day after its
// last day; the row shows and takes the last day.
//
// The row knows nothing of the editor's store: it shows the values its owner passes and reports
// the user's choices to the owner's callbacks.

#include <functional>
#include <optional>

#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/Data/Models/FieldType.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/Models/Event.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"

namespace Platform::UI {
class Box;
class SymbolLeaf;
class TextLeaf;
}  // namespace Platform::UI

namespace Vorna {

class AnimatedSwitch;

class EventDetailsRow final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    ZelCore::Event event;
    // The field the editor's state holds as focused: a date button pressed again sends nothing.
    std::optional<FieldType> focusedField;
    Platform::Date datePickerSelectedDate;
    bool isCalendarWritable = true;
    std::function<void()> clearFocus;
    // A date button pressed while its field is not the focused one (startDate or endDate).
    std::function<void(FieldType)> onDateButtonTapped;
    // A day picked: the start's, or the end's already turned into the stored end.
    std::function<void(Platform::Date, FieldType)> onDateSelected;
    std::function<void(Platform::Date start, Platform::Date end)> onTimesChanged;
    std::function<void()> onEndTimeRefused;
    std::function<void(bool)> onAllDayChanged;
    Platform::Calendar calendar = Platform::Calendar::autoupdatingCurrent();
  };
  explicit EventDetailsRow(Props props, QWidget* parent = nullptr);
  ~EventDetailsRow() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  ZelSelectorButton& startDateButton() const { return *startDate_; }
  ZelSelectorButton& startTimeButton() const { return *startTime_; }
  ZelSelectorButton& endDateButton() const { return *endDate_; }
  ZelSelectorButton& endTimeButton() const { return *endTime_; }
  AnimatedSwitch& allDaySwitch() const { return *allDay_; }
  bool showsTimes() const;
  QColor allDayLabelColor() const;

  // The pickers' answers, as the panels give them.
  void startTimePicked(Platform::Date time);
  void endTimePicked(Platform::Date time);
  void endDayPicked(Platform::Date day);

 protected:
  void textScaleChanged() override;

 private:
  void apply(const Platform::UI::Transaction& tx);
  ZelIconButton::Props look(const char* icon, const char* title, const std::string& value) const;
  void dateButtonPressed(FieldType field);

  Props props_;
  ZelSelectorButton* startDate_ = nullptr;
  ZelSelectorButton* startTime_ = nullptr;
  ZelSelectorButton* endDate_ = nullptr;
  ZelSelectorButton* endTime_ = nullptr;
  AnimatedSwitch* allDay_ = nullptr;
  Platform::UI::SymbolLeaf* arrow_ = nullptr;
  Platform::UI::TextLeaf* allDayLabel_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
};

}  // namespace Vorna
