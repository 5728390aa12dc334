/*
 * Checks a month-grid date picker, from the dates in its cells up to its behaviour inside a panel
 * over a sheet. The grid tests call the static DatePickerView::days with a calendar and build no
 * widget. The others share a fixture that pins the zone and the clock to a known day, so "past"
 * and "today" have fixed meanings. They put pickers or single day cells together, act on them with
 * clicks and key presses where behaviour is at stake, and read the result from the header, the
 * cells and what the callbacks recorded.
 */
#include <gmock/gmock.h>

#include <QApplication>

#include <set>

#include "app/Sources/Components/DatePickerHeader.hpp"
#include "app/Sources/Components/DatePickerView.hpp"
#include "app/Sources/Components/DaySelectionView.hpp"
#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Tests/Components/PickerTestSupport.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Shared/SharedTesting.hpp"
#include "platform/UI/KeyedGrid.hpp"
#include "platform/UI/OverlayHost.hpp"
#include "platform/UI/StackLayout.hpp"

namespace {

using namespace Vorna;
using Vorna::Testing::civil;
using Vorna::Testing::harness;
using Vorna::Testing::PinnedNow;
using Vorna::Testing::PinnedZone;
using Vorna::Testing::press;
using Platform::Date;
using C = Platform::CalendarComponent;
namespace UI = Platform::UI;
namespace DC = ZelCore::DesignColor;

// Every month shape: starting on each weekday, 28 to 31 days long, with the desktop's week
// starting on Sunday or on Monday. The grid runs Sunday to Saturday either way, shows its month
// whole, and starts with the days of the week before.
TEST(DatePickerGrid, EveryMonthShowsAllItsDaysOnceAfterItsLeadingDays) {
  const PinnedZone zone("UTC");
  for (const int firstWeekday : {1, 2}) {
    auto calendar = Platform::Calendar::current();
    calendar.setFirstWeekday(firstWeekday);
    // Seven starting weekdays times four lengths give 28 shapes. The set is new for each week
    // start, so both settings go through all of them.
    std::set<std::pair<int, int>> seen;  // (weekday of the 1st, length)
    // The seven leap-year Februaries from 2000 to 2024 begin on seven different weekdays, so the
    // rarest shapes, those of 29 days, turn up well before 2060.
    for (int year = 2000; year < 2060 && seen.size() < 28; ++year) {
      for (int month = 1; month <= 12; ++month) {
        const Date first = civil(year, month, 1);
        const int weekday = calendar.component(C::weekday, first);
        const int length = calendar.range(C::day, C::month, first)->count();
        // A shape seen before is skipped, so the checks below run once per shape and not for all
        // 720 months.
        if (!seen.insert({weekday, length}).second) continue;
        SCOPED_TRACE(::testing::Message() << "first weekday " << firstWeekday << ", " << year << "-" << month
                                          << " starting on weekday " << weekday << ", " << length << " days");
        const auto days = DatePickerView::days(calendar, first);
        // Weekdays count from 1 for Sunday. A month starting on Wednesday (4) has 3 leading days;
        // one starting on Sunday still gets a whole week of 7 before it, never 0.
        const int leading = weekday == 1 ? 7 : weekday - 1;
        // Five rows hold 35 cells. A 28-day month starting on Sunday just fits (7 + 28 = 35),
        // while a 31-day month starting on Friday needs a sixth row (5 + 31 = 36). Even the
        // shortest case, 1 + 28 = 29, needs five.
        const std::size_t rows = leading + length > 35 ? 6 : 5;
        // This must stop the test on failure, because the lines below index into days by position.
        ASSERT_EQ(days.size(), rows * 7);
        EXPECT_EQ(calendar.component(C::weekday, days.front().date), 1) << "the grid starts on a Sunday";
        for (int i = 0; i < leading; ++i) {
          EXPECT_NE(calendar.component(C::month, days[static_cast<std::size_t>(i)].date), month);
        }
        // Collected in grid order and compared whole, so a missing, repeated or misplaced day of
        // the month fails. Leading and trailing days of the neighbouring months are filtered out.
        std::vector<int> ofMonth;
        for (const auto& d : days) {
          if (calendar.component(C::month, d.date) == month) ofMonth.push_back(calendar.component(C::day, d.date));
        }
        std::vector<int> expected(static_cast<std::size_t>(length));
        for (int d = 0; d < length; ++d) expected[static_cast<std::size_t>(d)] = d + 1;
        EXPECT_EQ(ofMonth, expected);
        EXPECT_EQ(calendar.component(C::day, days[static_cast<std::size_t>(leading)].date), 1);
        // The month's name goes with the 1st; the 2nd, right after it, must carry none.
        EXPECT_TRUE(days[static_cast<std::size_t>(leading)].monthAbbreviation.has_value());
        EXPECT_FALSE(days[static_cast<std::size_t>(leading) + 1].monthAbbreviation.has_value());
      }
    }
    // Without this, a search that missed some shapes would pass without having checked them.
    EXPECT_EQ(seen.size(), 28u);
  }
}

// Each cell is the start of its own day: a day whose midnight a clock change skips starts later,
// and the days after it start at midnight again.
TEST(DatePickerGrid, CellsAreTheStartsOfTheirDaysAcrossClockChanges) {
  struct Case {
    const char* zone;
    int year, month;
    int changeDay;        // the day of the change
    int changeStartHour;  // that day's first hour
  };
  // Berlin changes its clocks in the small hours, so its 23-hour and 25-hour days still start at
  // 0. In São Paulo the clock went from midnight straight to 1:00 on 4 November 2018, so that day
  // starts at hour 1.
  const Case cases[] = {{"Europe/Berlin", 2026, 3, 29, 0},
                        {"Europe/Berlin", 2026, 10, 25, 0},
                        {"America/Sao_Paulo", 2018, 11, 4, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    const PinnedZone zone(c.zone);
    const auto calendar = Platform::Calendar::current();
    // The 15th goes in to show that firstDayOfMonth finds the 1st from a day in the middle of the
    // month.
    const auto days = DatePickerView::days(calendar, *DatePickerView::firstDayOfMonth(calendar, civil(c.year, c.month, 15)));
    std::set<std::string> ids;
    for (std::size_t i = 0; i < days.size(); ++i) {
      const Date d = days[i].date;
      EXPECT_EQ(d, calendar.startOfDay(d));
      ids.insert(days[i].id);
      if (i > 0) {
        // The step is one calendar day, not 24 hours: 24 hours after midnight on 25 October in
        // Berlin is 23:00 on the same day, which would show that day twice.
        const auto next = calendar.dateByAdding(C::day, 1, days[i - 1].date);
        ASSERT_TRUE(next.has_value());
        EXPECT_TRUE(calendar.isDateInSameDayAs(*next, d)) << "cell " << i << " follows the one before";
      }
      const bool changeDay = calendar.component(C::month, d) == c.month && calendar.component(C::day, d) == c.changeDay;
      EXPECT_EQ(calendar.component(C::hour, d), changeDay ? c.changeStartHour : 0) << "cell " << i;
    }
    // Ids must differ between cells, also around the day of the change.
    EXPECT_EQ(ids.size(), days.size());
  }
}

// The order of the members matters, as they are initialised from top to bottom: the zone is pinned
// before today is computed, and today exists before the clock is pinned to it. The window comes
// last and so is destroyed first, while chosen and cleared, which the pickers' callbacks write to,
// are still alive.
struct DatePickerTest : testing::Test {
  Platform::SharedTesting::TemporaryHome home;
  PinnedZone zone{"Europe/Berlin"};
  Date today = civil(2026, 3, 10, 15, 30);
  PinnedNow now{today};
  std::vector<Date> chosen;
  int cleared = 0;
  QWidget window;

  // Shows a picker for the given date in the shared window and gives it the size it asks for.
  // Chosen dates are appended to chosen, so a test sees how often a choice was reported as well as
  // which day. Without withClear, onClear stays empty.
  DatePickerView* make(Date selected, bool withClear = false, bool allowPast = false) {
    auto* picker = new DatePickerView({.allowPastDates = allowPast,
                                       .selectedDate = selected,
                                       .onClear = withClear ? std::function<void()>([this] { ++cleared; }) : nullptr,
                                       .onDateSelected = [this](Date d) { chosen.push_back(d); }},
                                      &window);
    harness().show(window, {300, 340});
    picker->resize(picker->sizeHint());
    harness().settle();
    return picker;
  }
  static Platform::Calendar calendar() { return Platform::Calendar::current(); }
};

// Walks the focus through the grid by keyboard. The steps form a chain, each starting from the day
// where the one before ended, so a step cannot be moved or dropped alone.
TEST_F(DatePickerTest, TheArrowsCrossIntoTheNextMonthAndReturnChoosesTheFocusedDay) {
  auto* picker = make(civil(2026, 3, 30));
  EXPECT_EQ(picker->header().monthTitle(), "March 2026");
  // Before the grid has focus, its entry point is the selected day. Keys are compared through
  // DaySelection::describe, the same text that the grid uses for its cells.
  ASSERT_EQ(picker->grid().focusEntry(), std::optional(DaySelection::describe(civil(2026, 3, 30))));
  ASSERT_TRUE(picker->grid().focusCell(*picker->grid().focusEntry()));

  struct Step {
    Qt::Key key;
    Date focused;
    const char* month;
  };
  // 30 March 2026 is a Monday, so a week on is Monday 6 April. Left from Sunday the 5th goes to
  // Saturday the 4th, in the row above; the page keys keep the day number and change the month.
  const Step steps[] = {
      {Qt::Key_Down, civil(2026, 4, 6), "April 2026"},     // a week on, into April
      {Qt::Key_Home, civil(2026, 4, 5), "April 2026"},     // the Sunday of that week
      {Qt::Key_Left, civil(2026, 4, 4), "April 2026"},
      {Qt::Key_End, civil(2026, 4, 4), "April 2026"},      // already the Saturday
      {Qt::Key_PageDown, civil(2026, 5, 4), "May 2026"},
      {Qt::Key_Up, civil(2026, 4, 27), "April 2026"},      // back across the boundary
      {Qt::Key_PageUp, civil(2026, 3, 27), "March 2026"},
      {Qt::Key_Right, civil(2026, 3, 28), "March 2026"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.month);
    // The cell is looked up again in each step, because the focus, and at times the month shown,
    // has changed since the last one.
    auto* focused = picker->grid().cell(*picker->grid().focusedKey());
    ASSERT_NE(focused, nullptr);
    press(*focused, s.key);
    ASSERT_TRUE(picker->grid().focusedKey().has_value());
    EXPECT_EQ(*picker->grid().focusedKey(), DaySelection::describe(s.focused));
    EXPECT_EQ(picker->header().monthTitle(), QString(s.month));
  }
  // Before today the focus does not go: those days cannot be chosen.
  press(*picker->grid().cell(*picker->grid().focusedKey()), Qt::Key_PageUp);
  // A month back from 28 March would be 28 February, before today (10 March), so the focus stays
  // where it was.
  EXPECT_EQ(*picker->grid().focusedKey(), DaySelection::describe(civil(2026, 3, 28)));

  press(*picker->grid().cell(*picker->grid().focusedKey()), Qt::Key_Return);
  EXPECT_EQ(chosen, std::vector<Date>{civil(2026, 3, 28)});
}

TEST_F(DatePickerTest, ADisabledDayAnswersNeitherClickNorReturn) {
  auto* picker = make(civil(2026, 3, 20));
  auto* past = picker->cell(civil(2026, 3, 2));
  ASSERT_NE(past, nullptr);
  EXPECT_TRUE(past->props().disabled);
  // The day is tried by mouse and by both activation keys. Focus is set directly on the cell so
  // that the key presses meet a focused but disabled day.
  UI::Testing::click(*past);
  past->setFocus();
  press(*past, Qt::Key_Return);
  press(*past, Qt::Key_Space);
  EXPECT_TRUE(chosen.empty());
  // Today itself can be chosen; a click reports the start of the day.
  UI::Testing::click(*picker->cell(today));
  // The pinned now is 15:30, so equality with midnight shows that the time of day was dropped. The
  // whole list is compared, which also rules out a second report.
  EXPECT_EQ(chosen, std::vector<Date>{civil(2026, 3, 10)});
}

TEST_F(DatePickerTest, TheBackChevronStopsAtTheCurrentMonthAndTheStarShowsTodaysMonth) {
  auto* picker = make(civil(2026, 6, 12));  // months ahead of today
  struct Expect {
    const char* month;
    bool backDisabled;
    bool star;
  };
  // Compares the picker's own flag with the state of the actual button, so the two cannot drift
  // apart unnoticed.
  const auto check = [&](const Expect& e) {
    SCOPED_TRACE(e.month);
    EXPECT_EQ(picker->header().monthTitle(), QString(e.month));
    EXPECT_EQ(picker->backwardDisabled(), e.backDisabled);
    EXPECT_EQ(picker->header().backButton().isEnabled(), !e.backDisabled);
    EXPECT_EQ(picker->header().showsStar(), e.star);
  };
  check({"June 2026", false, true});
  // Three clicks lead from June through May and April to March, the month of the pinned today.
  for (int i = 0; i < 3; ++i) UI::Testing::click(picker->header().backButton());
  harness().settle();
  check({"March 2026", true, false});  // the current month is reached without the star
  // One more click on the disabled button must leave the month as it is.
  UI::Testing::click(picker->header().backButton());
  check({"March 2026", true, false});
  UI::Testing::click(picker->header().forwardButton());
  harness().settle();
  check({"April 2026", false, true});
  UI::Testing::click(picker->header().starButton());
  harness().settle();
  check({"March 2026", true, false});
  // The star only shows the month: the owner's date stays selected and the owner hears nothing.
  EXPECT_EQ(picker->selectedDate(), civil(2026, 6, 12));
  EXPECT_FALSE(picker->cell(today)->isSelected());
  EXPECT_TRUE(chosen.empty());
}

TEST_F(DatePickerTest, ASixWeekMonthTakesOneRowMore) {
  auto* picker = make(civil(2026, 4, 15));  // April 2026: starts on a Wednesday, 30 days
  EXPECT_EQ(picker->weekRows(), 5);
  // Taken before moving on, since the size hint follows the month shown.
  const int fiveWeeks = picker->sizeHint().height();
  UI::Testing::click(picker->header().forwardButton());  // May 2026: starts on a Friday, 31 days
  harness().settle();
  // April needs 3 + 30 = 33 cells and fits in five rows; May needs 5 + 31 = 36. The sixth row
  // starts with 31 May and is filled up to 6 June, the two cells looked up below.
  EXPECT_EQ(picker->weekRows(), 6);
  EXPECT_GT(picker->sizeHint().height(), fiveWeeks);
  EXPECT_NE(picker->cell(civil(2026, 5, 31)), nullptr);
  EXPECT_NE(picker->cell(civil(2026, 6, 6)), nullptr);
}

TEST_F(DatePickerTest, CellsAreNamedByTheirDateAndState) {
  auto* picker = make(civil(2026, 3, 24));
  struct Case {
    Date day;
    QString name;
    QString states;
  };
  // The selected day differs from today, so each state is seen alone. The last case is an ordinary
  // future day, whose description must be empty.
  const Case cases[] = {{civil(2026, 3, 10), "Tuesday, 10 March 2026", "Today"},
                        {civil(2026, 3, 24), "Tuesday, 24 March 2026", "Selected"},
                        {civil(2026, 3, 3), "Tuesday, 3 March 2026", "Unavailable"},
                        {civil(2026, 3, 25), "Wednesday, 25 March 2026", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    auto* cell = picker->cell(c.day);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->accessibleName(), c.name);
    EXPECT_EQ(cell->accessibleDescription(), c.states);
  }
  EXPECT_EQ(picker->header().backButton().accessibleName(), "Previous Month");
  EXPECT_EQ(picker->header().forwardButton().accessibleName(), "Next Month");
  EXPECT_EQ(picker->header().starButton().accessibleName(), "Today");
  // The weekday row runs Sunday to Saturday in the locale's short names.
  EXPECT_EQ(DatePickerView::weekdayLabels(calendar()).front(), "Sun");
  EXPECT_EQ(DatePickerView::weekdayLabels(calendar()).back(), "Sat");
}

// The look of a day cell: selection, today, past days, and the band of the planner's range.
TEST_F(DatePickerTest, ADayCellsLookFollowsItsDayAndTheRange) {
  const auto cal = calendar();
  // The range starts at 9:00 but cells stand for midnight, so 16 March is inside only if days are
  // compared and not moments.
  const Date rangeStart = civil(2026, 3, 16, 9);
  const Date rangeEnd = civil(2026, 3, 18, 23);
  struct Case {
    const char* name;
    Date day;
    Date selected;
    bool highlight;
    bool highlighted;
    // Corner radii of the band: 6 where it ends, 0 where it runs on into the next cell. Cells
    // outside a band have 6 on both sides.
    double leading, trailing;
    QColor number;
  };
  DaySelectionView probe({});
  const QColor white = Theme::white();
  const QColor gray = Theme::resolve(DC::gray(), &probe);
  // For the band cases 1 March is selected, a day that none of them shows, so selection cannot
  // affect the result. In the last case the selection is at noon and the cell at midnight: it
  // still counts as selected, and its white wins over the gray of a past day.
  const Case cases[] = {
      {"the range's first day, starting after midnight", civil(2026, 3, 16), civil(2026, 3, 1), true, true, 6, 0, white},
      {"inside the range", civil(2026, 3, 17), civil(2026, 3, 1), true, true, 0, 0, white},
      {"the range's last day", civil(2026, 3, 18), civil(2026, 3, 1), true, true, 0, 6, white},
      {"outside the range", civil(2026, 3, 19), civil(2026, 3, 1), true, false, 6, 6, white},
      {"no band asked for", civil(2026, 3, 17), civil(2026, 3, 1), false, false, 6, 6, white},
      {"a past day", civil(2026, 3, 5), civil(2026, 3, 1), false, false, 6, 6, gray},
      {"a selected past day", civil(2026, 3, 5), civil(2026, 3, 5, 12), false, false, 6, 6, white},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DaySelectionView cell({.daySelection = DaySelection(c.day, std::nullopt),
                           .selectedDate = c.selected,
                           .showDisplayHighlight = c.highlight,
                           .displayStartDate = rangeStart,
                           .displayEndDate = rangeEnd,
                           .now = today,
                           .calendar = cal});
    EXPECT_EQ(cell.isHighlighted(), c.highlighted);
    EXPECT_EQ(cell.leadingCornerRadius(), c.leading);
    EXPECT_EQ(cell.trailingCornerRadius(), c.trailing);
    EXPECT_EQ(cell.dayNumberColor(), c.number);
  }
  // A one-day range is rounded at both ends.
  DaySelectionView single({.daySelection = DaySelection(civil(2026, 3, 16), std::nullopt),
                           .selectedDate = civil(2026, 3, 1),
                           .showDisplayHighlight = true,
                           .displayStartDate = rangeStart,
                           .displayEndDate = civil(2026, 3, 16, 20),
                           .now = today,
                           .calendar = cal});
  EXPECT_EQ(single.leadingCornerRadius(), 6);
  EXPECT_EQ(single.trailingCornerRadius(), 6);
}

// A choice that closes the panel twice (from the picker and from its row) runs the owner's
// callback and onDismiss once each, and closes only that panel: a sheet under it stays.
TEST_F(DatePickerTest, ClearClosesOnlyItsPanelOnceOverASheet) {
  QWidget host;
  harness().show(host, {600, 500});
  int dismissals = 0;
  ZelSelectorButton* selector = nullptr;
  auto sheet = std::make_unique<QWidget>();
  auto* layout = new UI::StackLayout(UI::StackLayout::Kind::vertical, {.spacing = 0}, sheet.get());
  // The selector belongs to the sheet, so the plain pointer stays usable after the sheet is moved
  // into the overlay host, for as long as the sheet lives.
  selector = new ZelSelectorButton(
      {.button = {.icon = "calendar", .title = "Date"},
       .selectorContent =
           [this] {
             return std::make_unique<DatePickerView>(DatePickerView::Props{
                 .selectedDate = civil(2026, 3, 20), .onClear = [this] { ++cleared; }, .onDateSelected = [](Date) {}});
           },
       .onDismiss = [&] { ++dismissals; }},
      sheet.get());
  layout->add(selector);
  auto& overlays = UI::OverlayHost::of(host);
  const auto sheetHandle = overlays.presentSheet(std::move(sheet), {.minimumSize = {300, 200}});
  harness().settle();
  UI::Testing::click(selector->button());
  harness().settle();
  ASSERT_TRUE(selector->isSelected());
  // The sheet and the selector's panel.
  ASSERT_EQ(overlays.openCount(), 2);
  // The picker is made by selectorContent and not by the test, so it has to be searched for within
  // the open panel.
  auto* picker = dynamic_cast<DatePickerView*>(selector->panelContent()->findChild<DatePickerView*>());
  ASSERT_NE(picker, nullptr);
  UI::Testing::click(*picker->clearButton());
  // Settled twice before counting, so that a late second dismissal would show up in the counts
  // below.
  harness().settle();
  harness().settle();
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(dismissals, 1);
  EXPECT_FALSE(selector->isSelected());
  EXPECT_EQ(overlays.openCount(), 1);
  EXPECT_TRUE(sheetHandle.isOpen());
  // The host is declared before dismissals and outlives it, so the sheet is closed here, while the
  // counter that the selector's onDismiss refers to still exists.
  sheetHandle.dismiss();
  harness().settle();
}

}  // namespace
