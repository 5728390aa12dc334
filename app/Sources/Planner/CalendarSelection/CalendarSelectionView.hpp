#pragma once

// The calendars panel shown by the planner's calendars selector: the local calendars under
// "Apple Calendar" (shown "On This Computer"), then each connected Google account's calendars
// under its e-mail, the accounts in ascending order. Each calendar has a check box that shows or
// hides it everywhere and a star that makes it the default for new events. A section without
// calendars is left out, so a panel without calendars is empty. 220 wide, at most 480 tall;
// longer lists scroll inside. It follows the calendar list while it is open. Below the calendars it
// names the local calendar files that could not be read, with their calendar and why. It draws no
// background of its own: it sits on the selector panel's dark one, in either desktop scheme.

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/CalendarFiles/CalendarFileProblem.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Planner/CalendarSelection/CalendarSelectionFeature.hpp"
#include "app/Sources/Planner/CalendarSelection/CalendarSelectionRow.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/Shared/SharedSubscription.hpp"
#include "platform/UI/KeyedList.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Platform::UI {
class Box;
class ScrollView;
class TextLeaf;
}  // namespace Platform::UI

namespace Vorna {

class CalendarSelectionView final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr double panelWidth = 220;
  static constexpr double maxPanelHeight = 480;

  // With a store of its own, made from a fresh state: one per opening of the panel.
  explicit CalendarSelectionView(QWidget* parent = nullptr);
  explicit CalendarSelectionView(Platform::Store<CalendarSelectionFeature> store, QWidget* parent = nullptr);
  ~CalendarSelectionView() override;

  const Platform::Store<CalendarSelectionFeature>& store() const { return *store_; }
  // The lines in order (headers and calendars; lines leaving are not listed).
  std::vector<CalendarSelectionRow*> rows() const;
  // The line of a calendar, or null.
  CalendarSelectionRow* calendarRow(const std::string& calendarID) const;
  Platform::UI::ScrollView* scrollView() const { return scroll_; }
  // The notice of the calendar files that could not be read, or nullopt while there are none.
  std::optional<QString> unreadableFilesNotice() const;
  // Where that notice lies in the panel now, scrolled with the calendars, or nullopt without one.
  std::optional<QRectF> unreadableFilesFrame() const;
  // Its text for these files (empty for none).
  static QString noticeText(const std::vector<CalendarFileProblem>& files);

  // What the panel lists for these calendars and this default.
  static std::vector<CalendarSelectionRow::Item> items(
      const Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars, const std::optional<std::string>& defaultID);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using Rows = Platform::UI::KeyedList<CalendarSelectionRow::Item, CalendarSelectionRow>;
  CalendarSelectionRow::Props rowProps(const CalendarSelectionRow::Item& item);
  void render(const std::vector<CalendarSelectionRow::Item>& items, const Platform::UI::Transaction& tx);
  void showUnreadableFiles(const std::vector<CalendarFileProblem>& files);

  Platform::UI::ScrollView* scroll_ = nullptr;
  Rows* rows_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
  Platform::UI::TextLeaf* notice_ = nullptr;
  Platform::SharedSubscription unreadable_;
  Platform::UI::StoreRef<CalendarSelectionFeature> store_;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
