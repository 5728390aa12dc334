#pragma once

// The month calendar a day is picked from, shown in a selector panel: the header (month title,
// the star back to today's month, the chevrons), the weekday row and the grid, Sunday to Saturday
// whatever the desktop's first weekday, and a "Clear" row when the owner can clear the date.
//
// The grid shows the weeks the month needs: five, or six when its leading days and its length
// exceed 35, so every day of a month appears in that month's own grid; each cell is the start of
// its own day. With `allowPastDates` false the days before today are disabled and the back
// chevron stops at the current month. Choosing a day reports its start and closes the panel; the
// chevrons and the star only change the month shown.
//
// The grid is one Tab stop, entered on the selected day, else today, else the first day; the
// arrows move a day or a week, Page Up and Page Down a month, Home and End to the ends of the
// week, crossing into the month they reach; Return or Space chooses the focused day.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Components/DaySelection.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Dependencies/Keys.hpp"

class QKeyEvent;

namespace Platform::UI {
class Box;
class KeyedGrid;
class TextLeaf;
}  // namespace Platform::UI

namespace Vorna {

class DatePickerHeader;
class DaySelectionView;
class PickerButton;

class DatePickerView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    bool allowPastDates = false;
    bool isInsideOverlay = true;
    Platform::Date selectedDate;
    bool showDisplayHighlight = false;
    std::function<void()> onClear;
    std::function<void(Platform::Date)> onDateSelected;
  };
  // The side of the square calendar area of a five-week month at text scale 1.
  static constexpr double height = 232;

  explicit DatePickerView(Props props, QWidget* parent = nullptr);
  ~DatePickerView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  // The first day of the month holding `date`, or none.
  static std::optional<Platform::Date> firstDayOfMonth(const Platform::Calendar& calendar, Platform::Date date);
  // The grid of the month starting at `firstDay`: 35 or 42 days from the Sunday-first week
  // before it (the whole week before when the month starts on a Sunday).
  static std::vector<DaySelection> days(const Platform::Calendar& calendar, Platform::Date firstDay);
  // The month's title in the locale's pattern for "yMMMM".
  static std::string monthTitle(const Platform::Calendar& calendar, Platform::Date firstDay);
  // The calendar's short standalone weekday symbols, Sunday first.
  static std::vector<std::string> weekdayLabels(const Platform::Calendar& calendar);

  Platform::Date displayedMonth() const { return monthStart_; }
  Platform::Date selectedDate() const { return selected_; }
  const std::vector<DaySelection>& shownDays() const { return days_; }
  DatePickerHeader& header() const { return *header_; }
  Platform::UI::KeyedGrid& grid() const { return *grid_; }
  DaySelectionView* cell(Platform::Date day) const;
  PickerButton* clearButton() const { return clear_; }
  bool backwardDisabled() const;
  int weekRows() const { return static_cast<int>(days_.size()) / 7; }

  void showPreviousMonth();
  void showNextMonth();
  void goToToday();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void textScaleChanged() override;

 private:
  void selectDate(Platform::Date date);
  void clearDate();
  void show(Platform::Date monthStart, const Platform::UI::Transaction& tx);
  void render(const Platform::UI::Transaction& tx);
  bool handleKey(const std::string& key, QKeyEvent& event);
  Platform::Date now() const;
  Platform::Date startOfToday() const;
  double side() const;

  Props props_;
  Platform::DateGenerator clock_;
  Platform::Calendar calendar_ = Platform::Calendar::current();
  Platform::Date selected_;
  Platform::Date monthStart_;
  std::vector<DaySelection> days_;
  int shownRows_ = 0;
  DatePickerHeader* header_ = nullptr;
  std::vector<Platform::UI::TextLeaf*> weekdays_;
  Platform::UI::KeyedGrid* grid_ = nullptr;
  PickerButton* clear_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
};

}  // namespace Vorna
