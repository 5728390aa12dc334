#pragma once

// The planner page: a toolbar (the month and year shown, the layout selector, previous / Today /
// next, the calendars selector, the people picked for a meeting and the people search) above one
// calendar grid. It owns its store and the three grid
// coordinators, which live as long as the page: a switch of layout replaces the grid's host (and
// its controller) and keeps every coordinator. The grid shown is the day grid below 480 points,
// otherwise the stored layout's (a stored year shows the week). The navigation buttons drive the
// shown grid's controller directly; ← and → press them while the page is on screen, unless the
// focused control uses those keys itself. Each change of either end of the shown range is told
// to the store; showing the page (not a window coming back from minimised) starts it up.

#include <memory>

#include "app/Sources/Data/Models/PlannerLayout.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Planner/MeetingToolbar/PlannerSelectedPeopleToolbarControl.hpp"
#include "app/Sources/Planner/PlannerFeature/PlannerFeature.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Slot.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Platform::UI {
class Box;
}

namespace Vorna {

class DayCoordinator;
class MonthCoordinator;
class PlannerMeetingToolbarField;
class PlannerViewHeader;
class WeekCoordinator;
class ZelIconButton;
class ZelSelectorButton;

class PlannerView final : public ControlWidget {
  Q_OBJECT
 public:
  using Store = Platform::Store<PlannerFeature>;
  static constexpr double narrowWidth = 480;  // below it: the day grid and no selectors
  static constexpr double meetingFieldWidth = 600;

  // The three grid coordinators, made once for the page's life.
  struct Coordinators {
    std::shared_ptr<WeekCoordinator> week;
    std::shared_ptr<DayCoordinator> day;
    std::shared_ptr<MonthCoordinator> month;
    // The program's: the week's and the day's as they come, the month's on a Gregorian calendar
    // in the current time zone and locale.
    static Coordinators live();
  };

  // A page with a store of its own: no editor, hour height 60.
  explicit PlannerView(QWidget* parent = nullptr);
  // A page on the given store and coordinators (tests, benches).
  PlannerView(Store store, Coordinators coordinators, QWidget* parent = nullptr);
  ~PlannerView() override;

  // The layout shown for a stored layout at a width.
  static PlannerLayout shownLayout(PlannerLayout stored, double width);
  PlannerLayout shownLayout() const;

  const Store& store() const { return store_; }
  const std::shared_ptr<WeekCoordinator>& weekCoordinator() const { return weekCoordinator_; }
  const std::shared_ptr<DayCoordinator>& dayCoordinator() const { return dayCoordinator_; }
  const std::shared_ptr<MonthCoordinator>& monthCoordinator() const { return monthCoordinator_; }
  QWidget* grid() const { return grid_.currentWidget(); }
  int gridsMade() const { return grid_.made(); }
  PlannerViewHeader& header() const { return *header_; }
  ZelSelectorButton& layoutSelector() const { return *layoutSelector_; }
  ZelSelectorButton& calendarsSelector() const { return *calendarsSelector_; }
  PlannerMeetingToolbarField& meetingField() const { return *meetingField_; }
  PlannerSelectedPeopleToolbarControl& selectedPeople() const { return *selectedPeople_; }
  bool showsMeetingField() const;
  bool showsSelectedPeople() const;
  ZelIconButton& previousButton() const { return *previous_; }
  ZelIconButton& todayButton() const { return *today_; }
  ZelIconButton& nextButton() const { return *next_; }
  bool showsSelectors() const;
  // Whether the calendars selector, the people and the meeting field sit on a row of their own
  // below the toolbar: the toolbar's row would not hold them with the month and year whole.
  bool isToolbarWrapped() const { return wrapped_; }
  bool fitsOneRow(double width) const;

 protected:
  void textScaleChanged() override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void render(const Platform::UI::Transaction& tx);
  // Puts the trailing controls on the toolbar's row or below it, as the width allows.
  void arrangeToolbar();
  void placeTrailing(bool wrapped);
  std::unique_ptr<QWidget> makeGrid(PlannerLayout shown);
  std::unique_ptr<QWidget> layoutList();
  PlannerSelectedPeopleToolbarControl::Props selectedPeopleProps();
  // The commands of the three buttons for the layout shown when they were set.
  void goPrevious(PlannerLayout shown);
  void goToday(PlannerLayout shown);
  void goNext(PlannerLayout shown);

  Store store_;
  std::shared_ptr<WeekCoordinator> weekCoordinator_;
  std::shared_ptr<DayCoordinator> dayCoordinator_;
  std::shared_ptr<MonthCoordinator> monthCoordinator_;
  Platform::Shared<Platform::Date> displayStartDate_;
  Platform::Shared<Platform::Date> displayEndDate_;
  PlannerViewHeader* header_ = nullptr;
  ZelSelectorButton* layoutSelector_ = nullptr;
  ZelIconButton* previous_ = nullptr;
  ZelIconButton* today_ = nullptr;
  ZelIconButton* next_ = nullptr;
  ZelSelectorButton* calendarsSelector_ = nullptr;
  PlannerSelectedPeopleToolbarControl* selectedPeople_ = nullptr;
  PlannerMeetingToolbarField* meetingField_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
  Platform::UI::Box* trailingBox_ = nullptr;
  QWidget* trailing_ = nullptr;  // the calendars selector, the people and the meeting field
  QWidget* inlineHost_ = nullptr;
  QWidget* wrappedHost_ = nullptr;
  bool wrapped_ = false;
  bool sized_ = false;
  Platform::UI::Slot<PlannerLayout> grid_;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
