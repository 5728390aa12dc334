#pragma once

// The list an event's calendar is picked from, shown in a selector panel: the writable calendars
// on this computer, then those of each Google account (accounts in ascending e-mail order), each
// under its header, hidden calendars included. A source narrows the list to that provider, and
// for Google to that one account. Picking a calendar marks it, reports its id and closes the
// panel; when no calendar can be written to, "No calendars" shows instead of an empty panel.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/Models/UserCalendar.hpp"
#include "platform/Shared/IdentifiedArray.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Vorna {

class PickerListView;

class CalendarPicker final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::optional<ZelCore::CalendarSource> calendarSource;
    std::string selectedCalendarID;
    std::function<void(const std::string&)> onCalendarSelection;
  };
  struct Section {
    std::optional<std::string> email;  // none: the calendars on this computer
    std::vector<ZelCore::UserCalendar> calendars;
    bool operator==(const Section&) const = default;
  };
  static constexpr double width = 200;
  static constexpr double height = 480;

  explicit CalendarPicker(Props props, QWidget* parent = nullptr);
  ~CalendarPicker() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  static std::vector<Section> sections(const Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars,
                                       const std::optional<ZelCore::CalendarSource>& source);

  PickerListView& list() const { return *list_; }
  const std::string& selectedCalendarID() const { return selected_; }

 private:
  void apply(const Platform::UI::Transaction& tx);
  void pick(const std::string& id);

  Props props_;
  std::string selected_;
  PickerListView* list_ = nullptr;
  Platform::Shared<Platform::IdentifiedArray<ZelCore::UserCalendar>> calendars_;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
