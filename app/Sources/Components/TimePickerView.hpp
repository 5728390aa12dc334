#pragma once

// The list a start or end time is picked from in quarter hours, shown in a selector panel. A
// start-time list offers the quarter hours of one day (a quarter hour that a clock change skips
// resolves to the first time after the gap, and each time is listed once); an end-time list
// offers the 95 quarter hours after a start, each with its duration. A start-time list can offer
// "Clear". Choosing a row reports its time and closes the panel. The list opens centred on the
// selected time, else on the time nearest to now.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Dependencies/Keys.hpp"

namespace Platform::UI {
class Box;
}

namespace Vorna {

class PickerButton;
class PickerListView;

class TimePickerView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    bool isForEndTime = false;
    std::optional<Platform::Date> selectedDate;
    Platform::Date startDate;
    std::function<void()> onClear;
    std::function<void(Platform::Date)> onTimeSelected;
  };
  static constexpr double width = 160;
  static constexpr double height = 400;

  explicit TimePickerView(Props props, QWidget* parent = nullptr);
  ~TimePickerView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  static std::vector<Platform::Date> startTimeOptions(const Platform::Calendar& calendar, Platform::Date startDate);
  static std::vector<Platform::Date> endTimeOptions(const Platform::Calendar& calendar, Platform::Date start);
  // "15m", "1h", "1h30m" as localisation keys with their numbers; none without a start.
  static std::optional<LocalizedStringKey> durationLabel(std::optional<Platform::Date> start, Platform::Date end);
  // The entry nearest to `reference`; the earlier one on a tie.
  static std::optional<Platform::Date> closestOption(const std::vector<Platform::Date>& options, Platform::Date reference);
  // The selected entry when listed, else the one nearest to now, else the first, else now.
  static Platform::Date scrollTarget(const std::vector<Platform::Date>& options,
                                     std::optional<Platform::Date> selected, Platform::Date now);
  // The row's key and title ("HH:mm").
  static std::string key(Platform::Date date);
  static std::string timeText(const Platform::Calendar& calendar, Platform::Date date);

  const std::vector<Platform::Date>& timeOptions() const { return options_; }
  PickerListView& list() const { return *list_; }
  PickerButton* clearButton() const { return clear_; }
  Platform::Date shownScrollTarget() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void apply(const Platform::UI::Transaction& tx);
  void selectTime(Platform::Date date);
  void clearTime();

  Props props_;
  Platform::DateGenerator clock_;
  Platform::Calendar calendar_ = Platform::Calendar::current();
  std::optional<Platform::Date> selected_;
  std::vector<Platform::Date> options_;
  PickerListView* list_ = nullptr;
  PickerButton* clear_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
  bool centred_ = false;
};

}  // namespace Vorna
