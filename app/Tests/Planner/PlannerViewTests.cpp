/*
 * Drives the planner page through its real widgets: a test writes shared values, clicks buttons or
 * sends keys, lets the page settle, then reads the toolbar, header, grid and coordinators back.
 * Much of the state travels through Platform::Shared values such as the layout, the text scale,
 * the picked people and the displayed range, so a test sets what it needs before it builds a Stage
 * and often puts it back at its end. Changes reach the widgets through the event loop and
 * animations, so a settle() usually stands between a change and the check that reads it. The two
 * tests that sweep widths and text scales share expectToolbarFits.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Data/Models/PlannerKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/DesignSystem/DesignKeys.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Planner/CalendarSelection/CalendarSelectionView.hpp"
#include "app/Sources/Planner/MacPlanner/DayCoordinator.hpp"
#include "app/Sources/Planner/MacPlanner/MacPlannerDayView.hpp"
#include "app/Sources/Planner/MacPlanner/MacPlannerMonthView.hpp"
#include "app/Sources/Planner/MacPlanner/MonthCoordinator.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthViewController.hpp"
#include "app/Sources/Planner/MacPlanner/PlannerWeekView.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCoordinator.hpp"
#include "app/Sources/Planner/MeetingToolbar/PlannerMeetingToolbarField.hpp"
#include "app/Sources/Planner/MeetingToolbar/PlannerSelectedPeopleToolbarControl.hpp"
#include "app/Sources/Planner/PlannerView.hpp"
#include "app/Sources/Planner/PlannerViewHeader.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/Planner/PlannerViewTestSupport.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Animator.hpp"
#include "platform/UI/DesktopSettings.hpp"
#include "platform/UI/UITesting.hpp"

namespace Vorna::Testing {
namespace {

using ZelCore::Appearance;

// The toolbar's controls never overlap, each shows at least its smallest width, and all stay
// inside the page, on one row or two.
void expectToolbarFits(PlannerView& planner, int width) {
  const std::vector<QWidget*> controls = {&planner.header(),         &planner.layoutSelector(), &planner.previousButton(),
                                          &planner.todayButton(),    &planner.nextButton(),     &planner.calendarsSelector(),
                                          &planner.selectedPeople(), &planner.meetingField()};
  std::vector<std::pair<QWidget*, QRect>> shown;
  for (QWidget* control : controls) {
    // A hidden control takes no room in the row, so its frame must not count. isVisible() also
    // needs visible ancestors, so the page has to be shown before this helper is called, or
    // nothing is checked.
    if (!control->isVisible()) continue;
    // Frames are taken in the page's coordinates, which makes controls with different parents
    // comparable. mapTo() needs the page to be an ancestor of the control.
    const QRect frame(control->mapTo(&planner, QPoint(0, 0)), control->size());
    EXPECT_GE(frame.left(), 0) << control->accessibleName().toStdString();
    EXPECT_LE(frame.right(), width) << control->accessibleName().toStdString();
    EXPECT_GE(control->width(), control->minimumSizeHint().width()) << control->accessibleName().toStdString();
    // Comparing only with the controls kept so far checks each pair once. Neighbours that merely
    // touch pass: frames covering 0 to 99 and 100 to 199 share no pixel.
    for (const auto& [other, otherFrame] : shown) {
      EXPECT_FALSE(frame.intersects(otherFrame))
          << control->accessibleName().toStdString() << " over " << other->accessibleName().toStdString();
    }
    shown.emplace_back(control, frame);
  }
}

// The rows sit on both sides of two limits. At 479 the two selectors go and the day grid stands in
// for the stored month; at 480 both are back; at 600 the meeting field joins. The 480 row at scale
// 1.4 shows that the first limit does not move with the text scale.
TEST_F(PlannerViewTest, TheToolbarAndTheGridFollowTheWidth) {
  struct Row {
    int width;
    double scale;
    bool selectors;
    PlannerLayout shown;
  };
  Platform::Shared layout(SharedKeys::plannerLayout);
  Platform::Shared factor(ZelCore::fontFactor);
  // Storing month, not day, makes the narrow fallback visible: a page that ignored its width would
  // still show the month at 479.
  layout.set(PlannerLayout::month);
  setCalendars(3, 0);
  for (const Row& row : std::vector<Row>{{479, 1.0, false, PlannerLayout::day},
                                         {480, 1.0, true, PlannerLayout::month},
                                         {480, 1.4, true, PlannerLayout::month},
                                         {599, 1.0, true, PlannerLayout::month},
                                         {600, 1.0, true, PlannerLayout::month}}) {
    SCOPED_TRACE(testing::Message() << row.width << " at " << row.scale);
    factor.set(row.scale);
    // Each row builds its own page after the scale is set, so a result never depends on the width
    // or scale of the row before it.
    Stage stage(page(), {row.width, 700});
    settle();
    PlannerView& planner = *stage.planner;
    EXPECT_EQ(planner.layoutSelector().isVisible(), row.selectors);
    EXPECT_EQ(planner.calendarsSelector().isVisible(), row.selectors);
    EXPECT_TRUE(planner.previousButton().isVisible() && planner.todayButton().isVisible() &&
                planner.nextButton().isVisible());
    // Taken from the width instead of a column of the table; only the last row, at 600, expects
    // the field.
    EXPECT_EQ(planner.meetingField().isVisible(), row.width >= 600);
    EXPECT_EQ(planner.shownLayout(), row.shown);
    EXPECT_EQ(layout.value(), PlannerLayout::month) << "the stored layout stays";
    // An equality, not a plain truth, so a day grid at 480 fails just as a missing one at 479
    // does. The grid's real type is checked beside shownLayout(), which only reports the choice.
    EXPECT_EQ(planner.grid() != nullptr && dynamic_cast<MacPlannerDayView*>(planner.grid()) != nullptr,
              row.shown == PlannerLayout::day);
    EXPECT_EQ(dynamic_cast<MacPlannerMonthView*>(planner.grid()) != nullptr, row.shown == PlannerLayout::month);
    expectToolbarFits(planner, row.width);
  }
  factor.set(1.0);
}

// A long month, people picked and the larger text scale: the header keeps its month and year
// whole while the toolbar's controls give way (the meeting field narrows), and nothing overlaps
// or leaves the page. Snapshots of each width and scale, light and dark.
TEST_F(PlannerViewTest, TheHeaderKeepsMonthAndYearWhileTheControlsGiveWay) {
  // Sets the snapshot directory only when the environment variable is unset or empty, so one
  // chosen by the caller wins. It has to run before the first snapshot is taken.
  writeSnapshots();
  // The fixture's clock reads this member at each call, so pages built from here on see December
  // 2026. The selected date was set in the constructor and still says 12 March 2025, so a header
  // reading December cannot have come from it.
  now = berlinTime(2026, 12, 16, 10, 0);
  std::vector<GooglePersonSuggestion> picked;
  for (int i = 1; i <= 5; ++i) picked.push_back({"Person " + std::to_string(i), "p" + std::to_string(i) + "@x.org", std::nullopt});
  Platform::Shared context(SharedKeys::plannerMeetingContext);
  Platform::Shared factor(ZelCore::fontFactor);
  Platform::Shared(SharedKeys::plannerLayout).set(PlannerLayout::week);
  setCalendars(3, 0);
  // Four widths, two scales, with and without people, light and dark: 32 pages, each in a Stage of
  // its own.
  for (const int width : {600, 720, 1200, 1400}) {
    for (const double scale : {1.0, 1.4}) {
      for (const bool people : {false, true}) {
        for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
          SCOPED_TRACE(testing::Message() << width << " at " << scale << (people ? " with people" : "")
                                          << (appearance == Appearance::dark ? " dark" : " light"));
          factor.set(scale);
          // Written in both cases: without the empty list, the people of an earlier pass would
          // still be picked when a pass wants none.
          context.set(PlannerMeetingContextState{.selectedPeople = people ? picked : std::vector<GooglePersonSuggestion>{}});
          Stage stage(page(), {width, 700}, appearance);
          settle();
          PlannerView& planner = *stage.planner;
          const PlannerViewHeader& header = planner.header();
          EXPECT_EQ(header.accessibleName().toStdString(), "December 2026");
          // Stricter than the shared toolbar check, which is content with a control's minimum
          // width; the header must get its full preferred width.
          EXPECT_GE(header.width(), header.sizeHint().width()) << "the month and year are cut";
          expectToolbarFits(planner, width);
          // The row wraps only when it must: the widest page keeps one row.
          if (width == 1400) EXPECT_FALSE(planner.isToolbarWrapped());
          // With nobody picked the people control is hidden, which also takes it out of the
          // overlap check above.
          EXPECT_EQ(planner.selectedPeople().isVisible(), people);
          // Light is kept at all four widths, dark only at the narrowest and the widest: 16 light
          // and 8 dark images out of the 32 pages. The layout checks above run for the skipped
          // pages too.
          if (appearance == Appearance::light || width == 600 || width == 1400) {
            // Every varying value is part of the name, so no image overwrites another: 600 wide
            // with people in dark at 1.4 gives planner-toolbar-600-people-dark-1.4.
            const std::string name = "planner-toolbar-" + std::to_string(width) + (people ? "-people-" : "-") +
                                     (appearance == Appearance::dark ? "dark-" : "light-") + (scale == 1.0 ? "1.0" : "1.4");
            EXPECT_TRUE(QFile::exists(harness().snapshot(stage.window, name)));
          }
        }
      }
    }
  }
  // The loops end at scale 1.4 with five people picked, so both shared values are put back here.
  factor.set(1.0);
  context.set(PlannerMeetingContextState{});
}

TEST_F(PlannerViewTest, TabPassesTheToolbarInOrderThenTheGrid) {
  // One person has to be picked, since the people control is hidden without any and its two tab
  // stops would be missing from the walk.
  Platform::Shared(SharedKeys::plannerMeetingContext)
      .set(PlannerMeetingContextState{.selectedPeople = {{"Ada", "ada@x.org", std::nullopt}}});
  Stage stage(page(), {1000, 700});
  settle();
  PlannerView& planner = *stage.planner;
  std::vector<QWidget*> expected = {&planner.layoutSelector().button(), &planner.previousButton(),
                                    &planner.todayButton(), &planner.nextButton(),
                                    &planner.calendarsSelector().button(), &planner.selectedPeople(),
                                    &planner.selectedPeople().clearButton(), &planner.meetingField().field()};
  QWidget* at = expected.front();
  std::vector<QWidget*> seen;
  // Takes one step more than there are toolbar stops, nine entries for eight controls, so that the
  // last entry is the stop that follows the toolbar.
  for (std::size_t i = 0; i < expected.size() + 1; ++i) {
    seen.push_back(at);
    // The focus chain links widgets whether or not they can take focus. Skipping those without Tab
    // focus and those not visible leaves the stops a user meets when pressing Tab.
    do {
      at = at->nextInFocusChain();
    } while ((at->focusPolicy() & Qt::TabFocus) == 0 || !at->isVisible());
  }
  // The last entry is left out here because it belongs to the grid, which the next check covers.
  EXPECT_EQ(std::vector<QWidget*>(seen.begin(), seen.end() - 1), expected);
  EXPECT_TRUE(planner.grid()->isAncestorOf(seen.back())) << "then the grid";
  EXPECT_EQ(planner.previousButton().accessibleName(), "Go to previous");
  EXPECT_EQ(planner.nextButton().accessibleName(), "Go to next");
  EXPECT_EQ(planner.todayButton().accessibleName(), "Today");
  EXPECT_EQ(planner.layoutSelector().button().accessibleName(), "Planner Layout");
  EXPECT_EQ(planner.header().accessibleName(), "March 2025");
  Platform::Shared(SharedKeys::plannerMeetingContext).set(PlannerMeetingContextState{});
}

// A stored year has no grid and no row of its own: the page falls back to the week grid, while the
// button still names the stored value. That is why no row may be marked as chosen, not even Week.
TEST_F(PlannerViewTest, AStoredYearShowsTheWeekGridAndTheSelectorReadsYearWithNoRowChosen) {
  Platform::Shared(SharedKeys::plannerLayout).set(PlannerLayout::year);
  Stage stage(page(), {1000, 700});
  settle();
  PlannerView& planner = *stage.planner;
  EXPECT_NE(dynamic_cast<PlannerWeekView*>(planner.grid()), nullptr);
  EXPECT_EQ(planner.layoutSelector().button().props().text->key, "Year");
  QTest::mouseClick(&planner.layoutSelector().button(), Qt::LeftButton);
  settle();
  // For a selector, isSelected() tells whether its list is open: true after this click and false
  // again once a row has been chosen.
  ASSERT_TRUE(planner.layoutSelector().isSelected());
  QWidget* list = planner.layoutSelector().panelContent();
  ASSERT_NE(list, nullptr);
  std::vector<std::string> titles;
  for (PickerButton* row : list->findChildren<PickerButton*>()) {
    titles.push_back(row->props().title.key);
    EXPECT_FALSE(row->props().isSelected) << row->props().title.key;
  }
  // Compares the order as well as the titles, and the step below relies on that order when it
  // takes index 2 as Month.
  EXPECT_EQ(titles, (std::vector<std::string>{"Day", "Week", "Month"}));
  // Choosing the row of a layout stores it and closes the list; the grid follows.
  auto* month = list->findChildren<PickerButton*>()[2];
  // Nothing below uses the list or its rows again, since this click closes the panel they belong
  // to.
  QTest::mouseClick(month, Qt::LeftButton);
  settle();
  EXPECT_EQ(Platform::Shared(SharedKeys::plannerLayout).value(), PlannerLayout::month);
  EXPECT_FALSE(planner.layoutSelector().isSelected());
  EXPECT_NE(dynamic_cast<MacPlannerMonthView*>(planner.grid()), nullptr);
}

TEST_F(PlannerViewTest, ALayoutSwitchReplacesTheHostAndKeepsEveryCoordinator) {
  Platform::Shared layout(SharedKeys::plannerLayout);
  layout.set(PlannerLayout::week);
  Stage stage(page(), {1000, 700});
  settle();
  PlannerView& planner = *stage.planner;
  // These copies are compared with the page's coordinators at the end; equal pointers prove that
  // three layout switches replaced none of them.
  const auto week = planner.weekCoordinator();
  const auto day = planner.dayCoordinator();
  const auto month = planner.monthCoordinator();
  EXPECT_TRUE(week->controller());
  EXPECT_EQ(planner.gridsMade(), 1);
  layout.set(PlannerLayout::month);
  settle();
  // A controller lives only as long as the grid that hosts it, while the coordinator outlives
  // both. A caller holding a coordinator must therefore expect its controller to be missing.
  EXPECT_FALSE(week->controller()) << "the week's controller went with its host";
  EXPECT_NE(month->controller(), nullptr);
  layout.set(PlannerLayout::day);
  settle();
  EXPECT_EQ(month->controller(), nullptr);
  EXPECT_TRUE(day->controller());
  layout.set(PlannerLayout::week);
  settle();
  EXPECT_TRUE(week->controller());
  // The first week grid plus three switches makes four: going back to the week builds a new grid
  // instead of reviving the first one.
  EXPECT_EQ(planner.gridsMade(), 4);
  EXPECT_EQ(planner.weekCoordinator(), week);
  EXPECT_EQ(planner.dayCoordinator(), day);
  EXPECT_EQ(planner.monthCoordinator(), month);
}

// Runs the same presses on every kind of grid: one step forward, two back, then Today, compared
// each time with a date worked out by the calendar.
TEST_F(PlannerViewTest, PreviousTodayAndNextMoveTheShownGrid) {
  struct Row {
    const char* name;
    PlannerLayout layout;
    int width;
  };
  Platform::Shared layout(SharedKeys::plannerLayout);
  Platform::Shared start(SharedKeys::displayStartDate);
  const Platform::Calendar calendar = berlin();
  for (const Row& row : std::vector<Row>{{"week", PlannerLayout::week, 1000},
                                         {"day", PlannerLayout::day, 1000},
                                         {"narrow: the day grid", PlannerLayout::week, 470},
                                         {"month", PlannerLayout::month, 1000}}) {
    SCOPED_TRACE(row.name);
    layout.set(row.layout);
    Stage stage(page(), {row.width, 700});
    settle();
    PlannerView& planner = *stage.planner;
    // Read from the page, not from the row: at 470 the stored layout is week but the day grid is
    // shown, and the steps must be those of the day grid.
    const PlannerLayout shown = planner.shownLayout();
    // The month grid's position is asked of its controller; the week and day grids publish theirs
    // as the shared start date.
    const auto shownStart = [&]() -> Platform::Date {
      if (shown == PlannerLayout::month) return *planner.monthCoordinator()->controller()->displayedMonthStart();
      return start.value();
    };
    // One press moves a month, a day or seven days, according to the grid shown. Calendar
    // arithmetic is needed because months differ in length and a day in Berlin is not always 24
    // hours.
    const auto moved = [&](Platform::Date from, int steps) {
      using C = Platform::Calendar::Component;
      if (shown == PlannerLayout::month) return *calendar.dateByAdding(C::month, steps, from);
      return *calendar.dateByAdding(C::day, steps * (shown == PlannerLayout::day ? 1 : 7), from);
    };
    const Platform::Date first = shownStart();
    QTest::mouseClick(&planner.nextButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(shownStart(), moved(first, 1));
    // One press of Next and two of Previous end one step before the start (1 - 2 = -1), so
    // Previous is tested past the opening position too. Settling after each press lets the second
    // one start from where the first arrived.
    for (int i = 0; i < 2; ++i) {
      QTest::mouseClick(&planner.previousButton(), Qt::LeftButton);
      settle();
    }
    EXPECT_EQ(shownStart(), moved(first, -1));
    // Pressed while the grid is one step away, so a Today button that did nothing would fail.
    QTest::mouseClick(&planner.todayButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(shownStart(), first);
  }
}

TEST_F(PlannerViewTest, TheButtonsDoNothingBeforeAGridHasAController) {
  for (const PlannerLayout layout : {PlannerLayout::week, PlannerLayout::day, PlannerLayout::month}) {
    SCOPED_TRACE(std::string(rawValue(layout)));
    Platform::Shared(SharedKeys::plannerLayout).set(layout);
    PlannerView planner(page(), quiet());  // never given a width: no grid, no controller
    ASSERT_EQ(planner.grid(), nullptr);
    // Both values are read before the presses, as the checks below compare against them.
    const Platform::Date before = Platform::Shared(SharedKeys::displayStartDate).value();
    const Platform::Date interaction = planner.weekCoordinator()->lastUserInteractionAt();
    // Moves the clock on a minute so that a press noted now cannot be confused with an earlier
    // time. The passes add up: the week's presses fall at 15:31, the day's at 15:32 and the
    // month's at 15:33.
    now = now.addingTimeInterval(60);
    for (ZelIconButton* button : {&planner.previousButton(), &planner.todayButton(), &planner.nextButton()}) {
      // Calls the button's action directly, because this page is never shown and so has nothing to
      // click.
      button->props().action();
    }
    EXPECT_EQ(Platform::Shared(SharedKeys::displayStartDate).value(), before);
    // The week's buttons note the press all the same; the others leave the week alone.
    EXPECT_EQ(planner.weekCoordinator()->lastUserInteractionAt(), layout == PlannerLayout::week ? now : interaction);
  }
}

TEST_F(PlannerViewTest, EachMoveOfEitherEndOfTheRangeIsToldOnceAndAppearingTellsNothing) {
  std::vector<std::string> actions;
  // The log is a static pointer to this local vector, and the recording feature writes to it from
  // every page it runs. It must be cleared before the vector goes.
  RecordingPlanner::log = &actions;
  // Counts everything logged so far, so the expected numbers are running totals: two, then three.
  const auto told = [&] { return std::count(actions.begin(), actions.end(), "plannerDisplayRangeChanged"); };
  {
    PlannerView planner(recordingPage(), quiet());
    settle();
    EXPECT_TRUE(actions.empty()) << "the first values are not a change";
    Platform::Shared(SharedKeys::displayStartDate).set(berlinTime(2025, 4, 6, 0));
    Platform::Shared(SharedKeys::displayEndDate).set(berlinTime(2025, 4, 12, 0));
    settle();
    // Two writes before a single settle still tell the feature twice; they are not merged into
    // one.
    EXPECT_EQ(told(), 2) << "both ends moved";
    Platform::Shared(SharedKeys::displayEndDate).set(berlinTime(2025, 4, 13, 0));
    settle();
    EXPECT_EQ(told(), 3);
    // Coming into view starts the page up, in this order.
    actions.clear();
    // The page has existed for a while but is shown only now, so what is logged from here belongs
    // to appearing and not to construction.
    harness().show(planner, {1000, 700});
    settle();
    // Range changes told while the page comes up are dropped, so that the startup actions can be
    // compared exactly.
    std::erase(actions, "plannerDisplayRangeChanged");
    // The account's answer comes back from another thread, whenever it is ready.
    EXPECT_EQ(std::erase(actions, "preferredPlannerGoogleAccountResponse"), 1U);
    EXPECT_EQ(actions, (std::vector<std::string>{"onAppear", "resolvePreferredPlannerGoogleAccount",
                                                 "refreshPlannerMeetingAvailability", "updatePlanner",
                                                 "requestCalendarAccess"}));
  }
  // The block above has already destroyed the page, so nothing writes to the vector any more. Its
  // checks are all EXPECT; an ASSERT there would leave the test before this line, with the pointer
  // at a dead vector.
  RecordingPlanner::log = nullptr;
}

TEST_F(PlannerViewTest, TheCalendarsSelectorCountsAndDotsTheVisibleCalendars) {
  struct Row {
    int visible, hidden;
    const char* text;
    int dots;
  };
  // Hidden calendars count for neither text nor dots, the singular has its own wording, and the
  // dots stop at three: five visible and one hidden give "5 Calendars" with three dots.
  for (const Row& row : std::vector<Row>{{0, 2, "0 Calendars", 0}, {1, 0, "1 Calendar", 1}, {5, 1, "5 Calendars", 3}}) {
    SCOPED_TRACE(row.text);
    setCalendars(row.visible, row.hidden);
    Stage stage(page(), {1000, 700});
    settle();
    const ZelIconButton& button = stage.planner->calendarsSelector().button();
    EXPECT_EQ(button.props().text->localizedText(), row.text);
    const auto& dots = button.props().customView;
    // With no visible calendar there is no dot view at all, not an empty one.
    EXPECT_EQ(dots.has_value(), row.dots > 0);
    // The first dot takes 14 and each further one adds 10: one dot is 14 wide, three are 34.
    if (dots) EXPECT_EQ(dots->width, 14 + (row.dots - 1) * 10);
    const auto* a = Platform::UI::Accessibility::of(button);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->value.toStdString(), row.text);
  }
  // Its panel is a calendar list with a store of its own each time it opens.
  Stage stage(page(), {1000, 700});
  settle();
  ZelSelectorButton& selector = stage.planner->calendarsSelector();
  QTest::mouseClick(&selector.button(), Qt::LeftButton);
  settle();
  ASSERT_NE(selector.panelContent(), nullptr);
  // Accepts the list either as the panel's content itself or somewhere inside it, so a wrapper
  // around it does not matter.
  EXPECT_TRUE(dynamic_cast<CalendarSelectionView*>(selector.panelContent()) != nullptr ||
              selector.panelContent()->findChild<CalendarSelectionView*>() != nullptr);
}

TEST_F(PlannerViewTest, ArrowKeysPressPreviousAndNextUnlessATextFieldUsesThem) {
  Platform::Shared(SharedKeys::plannerLayout).set(PlannerLayout::week);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);  // owned by the window
  auto* field = new QLineEdit(QStringLiteral("meeting"), &window);
  layout->addWidget(field);
  auto* planner = new PlannerView(page(), quiet(), &window);
  layout->addWidget(planner);
  harness().show(window, {1000, 700});
  settle();
  Platform::Shared start(SharedKeys::displayStartDate);
  const Platform::Date first = start.value();
  field->setFocus();
  // The caret starts inside the word so that Left has room to move it; at position 0 an unmoved
  // caret would prove nothing.
  field->setCursorPosition(3);
  QTest::keyClick(field, Qt::Key_Left);
  settle();
  EXPECT_EQ(field->cursorPosition(), 2) << "the caret moved";
  EXPECT_EQ(start.value(), first) << "the week stayed";
  field->clearFocus();
  // Sent to the window once the field has lost focus, so no text field can claim the key and it
  // reaches the page as a press of Next.
  QTest::keyClick(&window, Qt::Key_Right);
  settle();
  EXPECT_EQ(start.value(), *berlin().dateByAdding(Platform::Calendar::Component::day, 7, first));
  QTest::keyClick(&window, Qt::Key_Left);
  settle();
  EXPECT_EQ(start.value(), first);
  // A focused month grid keeps its arrows: they move its day, not the month shown.
  Platform::Shared(SharedKeys::plannerLayout).set(PlannerLayout::month);
  settle();
  MonthViewController* month = planner->monthCoordinator()->controller();
  ASSERT_NE(month, nullptr);
  // Taken after the switch to the month, so the comparison below sees only what the arrow key did.
  const auto shownMonth = month->displayedMonthStart();
  month->setFocus();
  QTest::keyClick(month, Qt::Key_Right);
  settle();
  EXPECT_EQ(month->displayedMonthStart(), shownMonth);
}

TEST_F(PlannerViewTest, TheHeaderNamesTheShownMonthInEveryLayout) {
  Platform::Shared(SharedKeys::plannerLayout).set(PlannerLayout::day);
  Stage stage(page(), {1000, 700});
  settle();
  PlannerView& planner = *stage.planner;
  // The day grid opens on today (12 March); the selected date elsewhere is not what is shown.
  Platform::Shared(SharedKeys::selectedDate).set(berlinTime(2025, 5, 1));
  settle();
  EXPECT_EQ(planner.header().accessibleName(), "March 2025");
  // Twenty days after 12 March is 1 April (12 + 20 = 32, and March has 31), just past the month's
  // end.
  for (int i = 0; i < 20; ++i) QTest::mouseClick(&planner.nextButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(planner.header().accessibleName(), "April 2025") << "past the month's end the header follows the grid";
}

// The header's size, kept between layouts, is the size a header made afresh for the same date
// measures, after the date, the text scale and the font design change and come back.
TEST_F(PlannerViewTest, TheHeadersSizeFollowsItsDateTextScaleAndFontDesign) {
  Platform::Shared factor(ZelCore::fontFactor);
  Platform::Shared<std::string> design(DesignKeys::fontDesign);
  // The design is saved because its starting value is not assumed here, whereas the text scale is
  // known to go back to 1.0.
  const std::string designBefore = design.value();
  PlannerViewHeader header({"May", "2025"});
  harness().show(header, {300, 40});
  struct Step {
    const char* name;
    std::function<void()> change;
  };
  // The steps build on one another: the larger scale is applied to September, the rounded design
  // to September at 1.4, and so on. Reordering them changes which mix of date, scale and font each
  // one measures.
  const Step steps[] = {
      {"first", [] {}},
      {"a longer month", [&] { header.setProps({"September", "2025"}); }},
      {"a larger text scale", [&] { factor.set(1.4); }},
      {"the rounded design", [&] { design.set("rounded"); }},
      {"another year", [&] { header.setProps({"September", "2031"}); }},
      {"the standard design again", [&] { design.set(designBefore); }},
      {"the text scale back", [&] { factor.set(1.0); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    harness().settle();
    const QSize kept = header.sizeHint();
    // A second reading with nothing changed in between must give the same size.
    EXPECT_EQ(header.sizeHint(), kept);
    // A header made this moment has no earlier size to reuse, so a difference means the kept one
    // was not renewed after the step.
    EXPECT_EQ(kept, PlannerViewHeader(header.props()).sizeHint());
    EXPECT_EQ(header.minimumSizeHint().height(), kept.height());
  }
  factor.set(1.0);
  design.set(designBefore);
}

TEST_F(PlannerViewTest, ANewMonthCrossFadesInAndJumpsUnderReducedMotion) {
  PlannerViewHeader header({"March", "2025"});
  harness().show(header, {200, 40});
  EXPECT_EQ(header.presence(), 1) << "the first date simply shows";
  header.setProps({"April", "2025"});
  // Stops part of the way through the fade, where the presence must lie strictly between 0 and 1.
  // The accessible name below is already the new month, so it does not wait for the fade.
  harness().advance(std::chrono::milliseconds(100));
  EXPECT_GT(header.presence(), 0);
  EXPECT_LT(header.presence(), 1);
  EXPECT_EQ(header.accessibleName(), "April 2025");
  harness().settle();
  EXPECT_EQ(header.presence(), 1);
  Platform::UI::Animator::shared().setReducedMotion(true);
  header.setProps({"May", "2025"});
  // Read straight after the change, with no time advanced and nothing settled: under reduced
  // motion the new date is fully there at once.
  EXPECT_EQ(header.presence(), 1);
  // The animator is shared by the whole process, so leaving this on would make later fades jump as
  // well.
  Platform::UI::Animator::shared().setReducedMotion(false);
}

// The Today button hovered while the desktop's scheme switches from light to dark looks as one
// hovered in dark: its pill takes the new scheme's colour, not the light one it had.
TEST_F(PlannerViewTest, TheHoveredTodayButtonFollowsALiveSchemeSwitch) {
  // Plays the desktop's notice of a changed colour scheme, then lets the widgets take it up.
  const auto announce = [this](unsigned scheme) {
    Platform::UI::DesktopSettings::shared().settingChanged("org.freedesktop.appearance", "color-scheme", QVariant(scheme));
    settle();
  };
  // Both orders start in light and end with the button hovered in dark; only the moment of the
  // switch differs, before the hover or during it. The two images can therefore be compared
  // directly.
  const auto hoveredToday = [this, &announce](bool switchFirst) {
    announce(2);  // light
    // Without a fixed appearance the window follows the desktop; with one, the announced switch
    // would not reach the button.
    Stage stage(page(), {1000, 700}, std::nullopt);
    settle();
    if (switchFirst) announce(1);
    Platform::UI::Testing::hover(stage.planner->todayButton());
    settle();
    if (!switchFirst) announce(1);
    // Ends running animations so that neither image catches a colour halfway.
    Platform::UI::Animator::shared().finishAll();
    settle();
    QImage image = stage.planner->todayButton().grab().toImage();
    Platform::UI::Testing::unhover(stage.planner->todayButton());
    return image;
  };
  const QImage hoveredInDark = hoveredToday(true);
  const QImage switchedWhileHovered = hoveredToday(false);
  // The sizes must agree first, since the failure message below reads the same pixel from both
  // images.
  ASSERT_EQ(switchedWhileHovered.size(), hoveredInDark.size());
  // This point near the left edge only serves the failure message; the check itself compares whole
  // images.
  const QPoint pill(3, hoveredInDark.height() / 2);
  EXPECT_EQ(switchedWhileHovered, hoveredInDark)
      << "the pill is " << switchedWhileHovered.pixelColor(pill).name(QColor::HexArgb).toStdString() << ", hovered in dark "
      << hoveredInDark.pixelColor(pill).name(QColor::HexArgb).toStdString();
  announce(0);
}

TEST_F(PlannerViewTest, SnapshotsOfBothSelectorsOpenInLightAndDark) {
  writeSnapshots();
  setCalendars(4, 1);
  for (const PlannerShot& shot : shots) {
    Platform::Shared(ZelCore::fontFactor).set(shot.scale);
    Stage stage(page(), {1000, 700}, shot.appearance);
    settle();
    QTest::mouseClick(&stage.planner->layoutSelector().button(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(QFile::exists(harness().snapshot(stage.window, std::string("planner-layout-selector-") + shot.suffix)));
    // Closes the first list before the other selector opens, so the second image shows the
    // calendars panel alone.
    QTest::keyClick(stage.planner->layoutSelector().panelContent(), Qt::Key_Escape);
    settle();
    QTest::mouseClick(&stage.planner->calendarsSelector().button(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(QFile::exists(harness().snapshot(stage.window, std::string("planner-calendars-selector-") + shot.suffix)));
  }
  // The last look is taken at 1.4, so the scale is put back.
  Platform::Shared(ZelCore::fontFactor).set(1.0);
}

}  // namespace
}  // namespace Vorna::Testing
