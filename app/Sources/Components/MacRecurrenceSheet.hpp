#pragma once

// The "Repeat Options" sheet in which the user builds a custom repeat rule: the frequency, the
// interval ("Every 2 weeks"), the rows of the chosen frequency (weekdays, days of the month, an
// nth weekday, a month and a day) with their choosers, a card with the rule's text, and Cancel and
// Save. It edits its own copy of the draft it is given and hands back the built rule only when
// Save is pressed; Cancel (or Escape) reports nothing. The presenter closes the sheet from its
// callbacks.
//
// A rule the sheet cannot show faithfully (some calendar event lines) opens read-only: its summary
// and Cancel, nothing that could rewrite it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Components/PickerListView.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/Components/TaskRecurrenceDraftState.hpp"
#include "core/Sources/Models/Recurrence.hpp"
#include "platform/UI/OverlayHost.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Platform::UI {
class Box;
class TextLeaf;
}  // namespace Platform::UI

namespace Vorna {

class ModalButtonsView;
class PickerButton;
class ZelNumberStepper;
class ZelSelectorButton;
template <class T>
class ZelSegmentedPicker;

class MacRecurrenceSheet final : public ControlWidget {
  Q_OBJECT
 public:
  using Frequency = ZelCore::Recurrence::Frequency;
  using Draft = TaskRecurrenceDraftState;
  using DraftState = Platform::UI::State<Draft>;

  static constexpr double minimumWidth = 360, idealWidth = 380, minimumHeight = 280;

  struct Props {
    Draft draft;
    std::function<void()> onCancel;
    std::function<void(ZelCore::Recurrence)> onSave;
    // Set for a rule the sheet cannot show: only this summary and Cancel.
    std::optional<std::string> readOnlySummary;
  };

  // The selector buttons of the rule rows, each opening its chooser.
  enum class Chooser { weeklyDays, monthlyDays, monthlyPosition, monthlyWeekday, yearlyMonth, yearlyDay, yearlyPosition, yearlyWeekday };
  // The mode buttons of the monthly and yearly rules.
  enum class Mode { monthlyDaysOfMonth, monthlyNthWeekday, yearlyDayOfMonth, yearlyNthWeekday };

  struct FrequencyItem {
    Frequency value;
    LocalizedStringKey title;
    std::string icon;
  };
  struct IntervalSetting {
    std::int64_t maximum;
    LocalizedStringKey accessibilityLabel;
    LocalizedStringKey singular;
    LocalizedStringKey plural;
  };
  struct MonthOption {
    LocalizedStringKey title;
    std::int64_t month;
  };

  // The draft is copied once; later changes of the presenter's draft do not reach the sheet.
  explicit MacRecurrenceSheet(Props props, QWidget* parent = nullptr);
  ~MacRecurrenceSheet() override;

  // Presents the sheet over the window of `anyWidgetInWindow` (never closed by an outside click;
  // Escape cancels, Return saves while Save is enabled) with the focus on the frequency picker.
  // The callbacks close it through the returned handle.
  static Platform::UI::SheetHandle present(QWidget& anyWidgetInWindow, Props props);

  const Draft& draft() const { return draft_->state(); }
  // Writes the sheet's draft as its controls do.
  void setDraft(Draft draft);
  bool isReadOnly() const { return props_.readOnlySummary.has_value(); }
  bool isSaveEnabled() const;
  // Save: the built rule to `onSave`. Cancel: `onCancel`. Neither closes the sheet.
  void save() const;
  void cancel() const;

  ZelSegmentedPicker<Frequency>& frequencyPicker() const { return *frequency_; }
  ZelNumberStepper& intervalStepper() const { return *stepper_; }
  ModalButtonsView& buttons() const { return *buttons_; }
  ZelSelectorButton& selector(Chooser chooser) const;
  PickerButton& modeButton(Mode mode) const;
  // The rows shown below the interval row, by name ("weeklyDays", "monthlyMode", …).
  std::vector<std::string> shownRows() const;
  QString unitText() const;
  QString summaryText() const;
  std::optional<QString> descriptionText() const;

  // What the rows and the card show, as pure functions of a draft.
  static const std::vector<FrequencyItem>& frequencyItems();
  static IntervalSetting intervalSetting(Frequency frequency);
  static std::int64_t interval(const Draft& draft, Frequency frequency);
  static void setInterval(Draft& draft, Frequency frequency, std::int64_t value);
  static LocalizedStringKey intervalUnit(const Draft& draft);
  static const std::vector<MonthOption>& monthOptions();
  static std::string weeklyDaysSummary(const Draft& draft);
  static LocalizedStringKey monthlyDaysSummary(const Draft& draft);
  static LocalizedStringKey selectedMonthTitle(const Draft& draft);
  static LocalizedStringKey yearlyDayTitle(const Draft& draft);
  static LocalizedStringKey positionTitle(ZelCore::Recurrence::OrdinalPosition position);
  static std::vector<std::int64_t> monthlyDayOptions(const Draft& draft);
  static std::vector<std::int64_t> yearlyDayOptions(const Draft& draft);
  // The most days `month` can have (29 for February); 31 for a number outside 1 to 12.
  static std::int64_t daysInMonth(std::int64_t month);
  // The rows the section shows for the draft, in order.
  static std::vector<std::string> rowsFor(const Draft& draft);

  // The choosers' lists. A tap writes the draft through `write`; the position and weekday
  // choosers hand their choice to `choose`.
  using Write = std::function<void(const std::function<void(Draft&)>&)>;
  static PickerListView::Props weeklyDaysChooser(const Draft& draft, const Write& write);
  static PickerListView::Props monthlyDaysChooser(const Draft& draft, const Write& write);
  static PickerListView::Props yearlyMonthChooser(const Draft& draft, const Write& write);
  static PickerListView::Props yearlyDayChooser(const Draft& draft, const Write& write);
  static PickerListView::Props ordinalPositionChooser(ZelCore::Recurrence::OrdinalPosition current,
                                                      std::function<void(ZelCore::Recurrence::OrdinalPosition)> choose);
  static PickerListView::Props nthWeekdayChooser(ZelCore::Weekday current, std::function<void(ZelCore::Weekday)> choose);

 protected:
  void textScaleChanged() override;

 private:
  void build();
  void render(const Draft& draft, const Platform::UI::Transaction& tx);
  void write(const std::function<void(Draft&)>& change) const;
  std::unique_ptr<QWidget> chooser(Chooser which) const;
  LocalizedStringKey selectorTitle(Chooser which, const Draft& draft) const;

  Props props_;
  std::shared_ptr<DraftState> draft_;
  // The intervals the sheet opened with: a stepper never pulls a stored interval into its range.
  Draft opened_;
  ZelSegmentedPicker<Frequency>* frequency_ = nullptr;
  ZelNumberStepper* stepper_ = nullptr;
  ModalButtonsView* buttons_ = nullptr;
  std::vector<ZelSelectorButton*> selectors_;
  std::vector<PickerButton*> modes_;
  std::vector<Platform::UI::TextLeaf*> labels_;
  Platform::UI::TextLeaf* header_ = nullptr;
  Platform::UI::TextLeaf* unit_ = nullptr;
  Platform::UI::TextLeaf* summary_ = nullptr;
  Platform::UI::TextLeaf* description_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
