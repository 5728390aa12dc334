/*
 * Drives a real month grid through the inputs it meets in use (shared store values, wheel
 * gestures, clicks, keys, accessibility actions, resizes and passing time) and reads back its
 * rows, cell models and counters. Store changes go through a debounce and a build on the pool, so
 * tests let the loop run before they check summaries. Animated scrolls also need the harness to
 * settle. The expected offsets share one rule: row n begins at 12 + n × stride, and row 210 is
 * where a freshly placed grid has its month's first week.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthWeekdayHeaderView.hpp"
#include "app/Tests/Planner/MacPlanner/MonthViewController/MonthGridStage.hpp"

namespace Vorna::MonthTesting {
namespace {

using Platform::UI::Testing::click;

TEST_F(MonthGridStage, OpensOnTheCurrentMonthWithItsFirstWeekAtTheTopAndReportsIt) {
  make();
  EXPECT_EQ(stride(), 135);  // (700 − 24) / 5, rounded down
  EXPECT_EQ(grid->topSection(), MonthViewController::baseSection);
  // The inset of 12 points comes before row 0, so with a stride of 135 row 210 begins at 28,362.
  EXPECT_EQ(grid->contentOffset(), 12 + 210 * 135);
  EXPECT_EQ(topWeek(), "02-23");  // the Sunday before 1 March 2025
  ASSERT_TRUE(grid->displayedMonthStart());
  EXPECT_EQ(*grid->displayedMonthStart(), day(3, 1));
  ASSERT_EQ(recorder->months.size(), 1u);
  EXPECT_EQ(recorder->months[0].start, day(3, 1));
  ASSERT_EQ(recorder->fetches.size(), 1u) << "the month is asked for once";
  EXPECT_EQ(recorder->fetches[0], day(3, 1));
  // Rows 210 to 215 meet the viewport (the last by 25 points), and the layout adds two above and
  // below: ten rows of cells exist, no more.
  const auto made = grid->collectionView().visibleItemPaths();
  EXPECT_EQ(made.size(), 10u * 7);
  EXPECT_EQ(made.front(), (IndexPath{208, 0}));
  EXPECT_EQ(made.back(), (IndexPath{217, 6}));
  // Items count from Sunday: row 210 begins on 23 February, so item 3 is the 26th and item 6 is 1
  // March, which carries the month's name. Row 212 begins on 9 March, so its item 3 is today, and
  // its number is read from the today text.
  ASSERT_NE(grid->cell({210, 3}), nullptr);
  EXPECT_EQ(grid->cell({210, 3})->dayLabelText(), "26");
  EXPECT_EQ(grid->cell({210, 6})->dayLabelText(), "Mar 1");
  EXPECT_EQ(grid->cell({212, 3})->todayText(), "12");
  const auto& labels = grid->weekdayHeader().labels();
  EXPECT_EQ(labels[0], "Sun");
  EXPECT_EQ(labels[6], "Sat");
}

}  // namespace
}  // namespace Vorna::MonthTesting

namespace Vorna::MonthTesting {
namespace {


// A trackpad gesture on the grid: began, `steps` moves of `dy` points each, ended.
// Wheel events as the window system delivers them over a cell: they reach the scroll view's
// viewport, which scrolls (a sent event would stop at the cell).
void scrollWheel(MonthGridStage& stage, QPoint pixels, QPoint angle, Qt::ScrollPhase phase) {
  QWidget& viewport = *stage.grid->collectionView().scrollView().viewport();
  const QPointF at(viewport.rect().center());
  // The two deltas tell the devices apart: the trackpad helpers fill both for a move and give a
  // phase, while the mouse wheel test leaves the pixels empty and passes no phase.
  QWheelEvent event(at, viewport.mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier, phase, false);
  QApplication::sendEvent(&viewport, &event);
}
// A trackpad gesture on the grid: began, then moves of 30 points down until row `section` is
// at the top, a little way in.
void gestureTo(MonthGridStage& stage, int section) {
  // The gesture is left open, so the caller has to call endGesture(). An empty topSection()
  // compares less than a number, so a missing top row keeps the loop going, up to 200 moves.
  scrollWheel(stage, {}, {}, Qt::ScrollBegin);
  for (int i = 0; i < 200 && stage.grid->topSection() < section; ++i) {
    scrollWheel(stage, {0, -30}, {0, -30}, Qt::ScrollUpdate);
    stage.advance(10ms);
  }
}
void endGesture(MonthGridStage& stage) { scrollWheel(stage, {}, {}, Qt::ScrollEnd); }

TEST_F(MonthGridStage, TenEventChangesWithin50MillisecondsGiveOneRun) {
  make();
  // The run made while opening is already counted, so later checks compare with this number and
  // not with zero.
  const int before = grid->storeSyncRuns();
  // The ten changes span 50 milliseconds of test time, each replacing the whole event list. They
  // share one run, and that run must see the last value, e9.
  for (int i = 0; i < 10; ++i) {
    setEvents({timedEvent("e" + std::to_string(i), day(3, 12, 9))});
    advance(5ms);
  }
  settle();
  EXPECT_EQ(grid->storeSyncRuns(), before + 1);
  ASSERT_TRUE(grid->daySummaries().contains(day(3, 12)));
  EXPECT_EQ(grid->daySummaries().at(day(3, 12)).timed.at(0).title, "e9");
  // The same value again schedules nothing.
  setEvents({timedEvent("e9", day(3, 12, 9))});
  settle();
  EXPECT_EQ(grid->storeSyncRuns(), before + 1);
}

TEST_F(MonthGridStage, OfTwoRunsAMillisecondApartOnlyTheSecondAppliesAndAnEqualResultRefreshesNothing) {
  make();
  // The direct calls below start builds without waiting for the observers' debounce, so two builds
  // overlap. The first result is out of date by the time it could apply and must be dropped: one
  // apply is counted, with "second" in it.
  const int applied = grid->appliedStoreSyncs();
  setEvents({timedEvent("first", day(3, 12, 9))});
  grid->syncFromStore();
  setEvents({timedEvent("second", day(3, 12, 9))});
  grid->syncFromStore();
  for (int i = 0; i < 20; ++i) advance(1ms);  // both builds end; the observers' debounce has not run
  EXPECT_EQ(grid->appliedStoreSyncs(), applied + 1);
  EXPECT_EQ(grid->daySummaries().at(day(3, 12)).timed.at(0).title, "second");
  settle();
  // The counters are read after settling, when the run scheduled by the observers has also ended.
  // The next run then rebuilds equal summaries, which must neither apply nor cause a pass over the
  // visible cells.
  const int passes = grid->visiblePasses();
  const int appliedNow = grid->appliedStoreSyncs();
  grid->syncFromStore();
  settle();
  EXPECT_EQ(grid->appliedStoreSyncs(), appliedNow) << "the same summaries for the same window";
  EXPECT_EQ(grid->visiblePasses(), passes);
}

TEST_F(MonthGridStage, AStoreSyncChangingThreeVisibleCellsReconfiguresThemAndLogsTheCount) {
  make();
  recorder->logs.clear();
  // Four events fall on three days, two of them on 4 March, so the logged count is 3: it counts
  // cells and not events.
  setEvents({timedEvent("a", day(3, 3, 9)), timedEvent("b", day(3, 4, 9)), timedEvent("c", day(3, 4, 11)),
             timedEvent("d", day(3, 5, 9))});
  settle();
  EXPECT_EQ(recorder->logs, std::vector<std::string>{"MonthView visible delta reload count=3"});
  ASSERT_NE(grid->cellShowing(day(3, 4)), nullptr);
  EXPECT_EQ(grid->cellShowing(day(3, 4))->activeLines().size(), 2u);
  // A pass with nothing changed stores and reconfigures nothing and logs nothing.
  grid->refreshVisibleCells(MonthVisibleUpdateReason::storeSync);
  EXPECT_EQ(recorder->logs.size(), 1u);
}

TEST_F(MonthGridStage, AcrossSynchronisationsTheWeekBarsEqualThoseOfAGridBuiltAfresh) {
  // The rows keep their packed bars while the week's all-day items stay as they were: every step
  // must show what a grid built over the same data from nothing shows.
  const auto allDay = [&](std::string id, std::string title, Date start, Date end) {
    return event(std::move(id), std::move(title), start, end, true);
  };
  // Alpha and Beta cover the same days, so renaming one can change their order. Long reaches
  // across several weeks, and Far stays out of sight until the grid moves to October 2028.
  std::vector<ZelCore::Event> events{allDay("trip", "Trip", day(3, 3), day(3, 6)),
                                     allDay("alpha", "Alpha", day(3, 4), day(3, 6)),
                                     allDay("beta", "Beta", day(3, 4), day(3, 6)),
                                     allDay("long", "Long", day(3, 1), day(3, 20)),
                                     allDay("far", "Far", wallTime(cal, 2028, 10, 10), wallTime(cal, 2028, 10, 12)),
                                     timedEvent("standup", day(3, 4, 9))};
  const auto find = [&](const std::string& id) {
    // The steps use the result without checking it, so an id must still be in the list. Once
    // "long" has been erased, no later step may look it up.
    return std::ranges::find_if(events, [&](const ZelCore::Event& e) { return e.id == id; });
  };
  // The lines a cell shows: "title row [LTR] colour" for a bar piece, L and R its connections.
  const auto shown = [](const MonthCellViewModel& model) {
    std::vector<std::string> out;
    for (const auto& l : model.lines) {
      out.push_back(fmt::format("{} row {} [{}{}{}] {}", l.title, l.displayRow, l.allDayConnectsLeft ? "L" : "-",
                                l.allDayShowsTitle ? "T" : "-", l.allDayConnectsRight ? "R" : "-", l.colorHex));
    }
    return out;
  };
  // Collects the models of the cells that exist, keyed by row and item. A path without a model is
  // left out, so the size check further down catches it.
  const auto madeModels = [&] {
    std::map<IndexPath, MonthCellViewModel> models;
    for (const IndexPath& path : grid->collectionView().visibleItemPaths()) {
      const Date start = cal.startOfDay(
          *cal.dateByAdding(Platform::Calendar::Component::day, path.item, grid->sections().weekStart(path.section)));
      const auto found = grid->dayCellViewModels().find(start);
      if (found != grid->dayCellViewModels().end()) models.emplace(path, found->second);
    }
    return models;
  };
  struct Step {
    std::string name;
    std::function<void()> change;
    std::optional<Date> month;  // the month both grids show, when not the first one
  };
  const std::vector<Step> steps{
      {"a timed item renamed", [&] { find("standup")->title = "Stand-up"; }, std::nullopt},
      {"an all-day item renamed past its twin", [&] { find("alpha")->title = "Zulu"; }, std::nullopt},
      {"an all-day item moved across the week end", [&] {
         find("trip")->startDate = day(3, 7);
         find("trip")->endDate = day(3, 11);
       }, std::nullopt},
      {"an all-day item recoloured", [&] { find("beta")->color = "#E0457B"; }, std::nullopt},
      {"an all-day item added", [&] { events.push_back(allDay("fair", "Fair", day(3, 4), day(3, 5))); }, std::nullopt},
      {"an all-day item removed", [&] { events.erase(find("long")); }, std::nullopt},
      {"another month, rebased", [] {}, wallTime(cal, 2028, 10, 1)},
      {"an all-day item renamed there", [&] { find("far")->title = "Farther"; }, wallTime(cal, 2028, 10, 1)},
  };
  setEvents(events);
  make();
  std::optional<Date> month;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    setEvents(events);
    // The grid scrolls just when the month differs from the step before. The last step therefore
    // renames an event in a month already on screen, which tests the kept bars and not a fresh
    // load.
    if (step.month != month) {
      month = step.month;
      grid->scrollToMonth(*month, false);
    }
    settle();
    const auto kept = madeModels();
    // A grid built afresh over the same data and scrolled the same way; the first one comes back.
    MonthViewController* const shownGrid = grid;
    // Moving the window out keeps the first grid alive, because make() replaces whatever `window`
    // holds. From here until the swap back, `grid` and madeModels() refer to the fresh grid.
    std::unique_ptr<QWidget> shownWindow = std::move(window);
    make();
    if (month) {
      grid->scrollToMonth(*month, false);
      settle();
    }
    const auto fresh = madeModels();
    // This assignment destroys the fresh window and its grid, so the fresh models were copied out
    // before it.
    window = std::move(shownWindow);
    grid = shownGrid;
    ASSERT_EQ(kept.size(), 10u * 7);
    ASSERT_EQ(fresh.size(), kept.size());
    std::size_t bars = 0;
    for (const auto& [path, model] : kept) {
      SCOPED_TRACE(stamp(cal, model.dayStart));
      const auto other = fresh.find(path);
      ASSERT_NE(other, fresh.end());
      // The text form comes first because it shows which bar differs; the full comparison after it
      // covers the remaining fields that equality looks at.
      EXPECT_EQ(shown(model), shown(other->second));
      EXPECT_TRUE(model == other->second);
      bars += static_cast<std::size_t>(std::ranges::count_if(model.lines, [](const auto& l) { return l.isAllDay; }));
    }
    // Two grids without bars would agree as well, so the step counts just when some bar was
    // compared.
    EXPECT_GT(bars, 0u) << "the step shows bars";
  }
}

TEST_F(MonthGridStage, HidingACalendarHidesItsEventsAndShowingItBringsThemBack) {
  setEvents({timedEvent("standup", day(3, 5, 9, 30))});
  make();
  ASSERT_EQ(grid->cellShowing(day(3, 5))->activeLines().size(), 1u);
  const auto setShown = [](bool shown) {
    // The flag is changed in place under the lock and the event list is left alone, so the grid
    // has to react to the calendars by themselves.
    Platform::Shared(SharedKeys::allCalendars).withLock([shown](Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars) {
      calendars.findMutable("personal")->isVisible = shown;
    });
  };
  setShown(false);
  settle();
  EXPECT_TRUE(grid->cellShowing(day(3, 5))->activeLines().empty()) << "no event changed, only the calendar";
  setShown(true);
  settle();
  EXPECT_EQ(grid->cellShowing(day(3, 5))->activeLines().size(), 1u);
}

TEST_F(MonthGridStage, ClicksSelectTheDayAnEventLineSelectsItsEventAndATaskLineNothing) {
  Platform::IdentifiedArray<ZelCore::TaskDo> tasks;
  tasks.append(task("t1", "Write report", day(3, 6, 8), day(3, 6, 9)));
  Platform::Shared(SharedKeys::allTasks).set(tasks);
  setEvents({timedEvent("standup", day(3, 5, 9, 30))});
  make();
  // A foreign selection is put in place first, so the click on a day can be seen to leave the
  // selected events as they are.
  Platform::Shared(SharedKeys::selectedEvents).set({"other"});
  MonthDayCell* wednesday = grid->cellShowing(day(3, 5));
  ASSERT_NE(wednesday, nullptr);
  ASSERT_EQ(wednesday->activeLines().size(), 1u);
  // The day: below its lines.
  click(*grid->cellShowing(day(3, 4)), QPoint(60, 120));
  advance(20ms);
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedDate).value(), day(3, 4));
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedEvents).value(), std::vector<std::string>{"other"});
  EXPECT_TRUE(grid->cellShowing(day(3, 4))->hasFocus() || grid->hasFocus());
  EXPECT_TRUE(grid->dayCellViewModels().at(day(3, 4)).isSelected);
  // 12 March was selected by the fixture, so its model has to lose the mark when another day gains
  // it.
  EXPECT_FALSE(grid->dayCellViewModels().at(day(3, 12)).isSelected);
  // An event line.
  click(*wednesday, wednesday->rowFrame(0).center().toPoint());
  advance(20ms);
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedDate).value(), day(3, 5));
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedEvents).value(), std::vector<std::string>{"standup"});
  EXPECT_TRUE(grid->dayCellViewModels().at(day(3, 5)).lines.at(0).isSelected);
  // A task line: nothing.
  MonthDayCell* thursday = grid->cellShowing(day(3, 6));
  ASSERT_EQ(thursday->activeLines().size(), 1u);
  click(*thursday, thursday->rowFrame(0).center().toPoint());
  advance(20ms);
  // The task lies in the cell of 6 March, yet the date stays on the 5th: a click on its line does
  // not fall through to the day.
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedDate).value(), day(3, 5));
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedEvents).value(), std::vector<std::string>{"standup"});
}

TEST_F(MonthGridStage, AGestureEndingInTheLastWeekOfMarchSnapsToAprilAndRunsOneSyncAfterTheSnap) {
  make();
  const int runs = grid->storeSyncRuns();
  recorder->months.clear();
  // Row 210 holds 23 February, and four weeks further on row 214 holds 23 March.
  gestureTo(*this, 214);  // the week of 23 March at the top
  EXPECT_TRUE(grid->isLiveScrolling());
  EXPECT_EQ(topWeek(), "03-23");
  setEvents({timedEvent("late", day(4, 8, 9))});
  // That is time enough for the debounce to pass, so an unchanged count shows that the run is held
  // back and not merely late.
  advance(300ms);
  EXPECT_EQ(grid->storeSyncRuns(), runs) << "held while the gesture runs";
  ASSERT_FALSE(recorder->months.empty()) << "the new month is reported at once";
  EXPECT_EQ(recorder->months.back().start, day(4, 1));
  endGesture(*this);
  // The snap is an animation, so the grid is still between rows here. The harness has to finish it
  // before the final offset can be read.
  EXPECT_TRUE(grid->isSnapping());
  Vorna::Testing::harness().settle();
  advance(0ms);
  EXPECT_FALSE(grid->isSnapping());
  EXPECT_EQ(topWeek(), "03-30");  // the week holding 1 April
  // The week of 30 March is row 215, one below the row where the gesture ended, so the offset
  // becomes 12 + 215 × 135 = 29,037.
  EXPECT_EQ(grid->contentOffset(), 12 + 215 * stride());
  EXPECT_EQ(grid->displayedMonthStart(), day(4, 1));
  EXPECT_EQ(recorder->months.back().start, day(4, 1));
  settle();
  // The held change runs once after the snap, not once for the gesture and again for the snap.
  EXPECT_EQ(grid->storeSyncRuns(), runs + 1);
  EXPECT_EQ(grid->daySummaries().at(day(4, 8)).timed.at(0).title, "late");
}

TEST_F(MonthGridStage, AMouseWheelScrollsWithoutDeferringOrSnapping) {
  make();
  const double before = grid->contentOffset();
  for (int i = 0; i < 3; ++i) scrollWheel(*this, {}, {0, -120}, Qt::NoScrollPhase);
  advance(500ms);
  Vorna::Testing::harness().settle();
  EXPECT_FALSE(grid->isLiveScrolling());
  EXPECT_FALSE(grid->isSnapping());
  const double moved = grid->contentOffset() - before;
  EXPECT_GT(moved, 0);
  // Without the inset, an offset at the start of a row is a multiple of the stride; a remainder
  // shows that no snap moved it there.
  EXPECT_NE(std::fmod(grid->contentOffset() - 12, stride()), 0) << "left where the wheel stopped";
}

TEST_F(MonthGridStage, PreviousAndNextStepWholeMonthsAcrossYearEnds) {
  make();
  struct Step {
    int months;
    Date shows;
  };
  // The steps build on each other: from March to April, back to March, two back to January, then
  // December 2024 and January 2025 again.
  for (const Step& step : std::vector<Step>{{1, day(4, 1)},
                                            {-1, day(3, 1)},
                                            {-2, day(1, 1)},
                                            {-1, wallTime(cal, 2024, 12, 1)},
                                            {1, wallTime(cal, 2025, 1, 1)}}) {
    for (int i = 0; i < std::abs(step.months); ++i) {
      if (step.months > 0) {
        grid->showNextMonth();
      } else {
        grid->showPreviousMonth();
      }
      // The animation is finished before the next step, so that step starts from a month already
      // in place.
      Vorna::Testing::harness().settle();
      advance(20ms);
    }
    EXPECT_EQ(grid->displayedMonthStart(), step.shows) << stamp(cal, step.shows);
    const int top = *grid->topSection();
    // The top row is the week holding the first of the month, which may begin in the month before.
    EXPECT_EQ(grid->sections().weekStart(top), ZelCore::startOfWeek(step.shows, grid->calendar())) << stamp(cal, step.shows);
    EXPECT_EQ(grid->contentOffset(), 12 + top * stride());
  }
}

TEST_F(MonthGridStage, RebasesBeforeAJumpThreeYearsAwayAndAtRow316) {
  make();
  // Three years on: rebased, reloaded, the month's first week at row 210.
  grid->scrollToMonth(wallTime(cal, 2028, 6, 15), false);
  // The target is 15 June, but the grid lines up on the month: 1 June 2028 is a Thursday, so its
  // week begins on 28 May and the first is item 4.
  EXPECT_EQ(grid->topSection(), 210);
  EXPECT_EQ(grid->contentOffset(), 12 + 210 * stride());
  EXPECT_EQ(grid->sections().weekStart(210), wallTime(cal, 2028, 5, 28));
  EXPECT_EQ(grid->displayedMonthStart(), wallTime(cal, 2028, 6, 1));
  EXPECT_EQ(recorder->fetches.back(), wallTime(cal, 2028, 6, 1));
  ASSERT_NE(grid->cell({210, 4}), nullptr);
  EXPECT_EQ(grid->cell({210, 4})->dayLabelText(), "Jun 1");
  // Row 316 at the top, half a row in: the same weeks stay on screen, now from row 210.
  const Date shown = grid->sections().weekStart(316);
  // Half of 135 is 67.5, and the rebased offset is expected in whole points: 68 points into row
  // 210. The week that was at row 316 must be the one now at row 210, so the rows change their
  // numbers while the picture stays.
  grid->setContentOffset(12 + 316 * stride() + stride() / 2);
  advance(50ms);
  EXPECT_EQ(grid->topSection(), 210);
  EXPECT_EQ(grid->sections().weekStart(210), shown);
  EXPECT_EQ(grid->contentOffset(), 12 + 210 * stride() + std::round(stride() / 2));
  EXPECT_EQ(grid->cell({210, 0})->activeDayStart(), shown);
}

TEST_F(MonthGridStage, AResizeKeepsTheTopWeekAtItsFractionLiveOrNot) {
  make();
  struct Case {
    int height;
    bool live;
  };
  // Less the 30 points outside the viewport and the insets of 24, five rows share the height: 530
  // gives a stride of 95, 830 gives 155 and 730 gives 135.
  for (const Case& c : std::vector<Case>{{530, false}, {830, true}, {730, false}}) {
    const int top = 212;
    // The position is set again with the stride of the case before, 40 percent into row 212. At a
    // stride of 135 that is 54 points, which must become 38 at a stride of 95.
    grid->setContentOffset(12 + top * stride() + std::round(0.4 * stride()));
    advance(50ms);
    window->resize(width, c.height);
    if (!c.live) {
      advance(300ms);  // a step that ends before the grid follows: no live resize
      ASSERT_FALSE(grid->isWindowLiveResizing());
    } else {
      // Here the grid's geometry changes while the window still counts as being resized, the other
      // of the two paths.
      ASSERT_TRUE(grid->isWindowLiveResizing());
    }
    grid->setGeometry(0, 0, width, c.height);
    advance(300ms);
    const double pitch = std::floor((c.height - 30 - 24) / 5.0);
    EXPECT_EQ(stride(), pitch) << c.height;
    EXPECT_EQ(grid->topSection(), top) << c.height;
    // The offset may land on a whole point, so it can differ from the exact fraction by up to one.
    EXPECT_NEAR(grid->contentOffset(), 12 + top * pitch + 0.4 * pitch, 1) << c.height;
    EXPECT_FALSE(grid->isWindowLiveResizing());
  }
}

TEST_F(MonthGridStage, TheKeyboardMovesTheSelectedDayByDaysAndWeeksAndPagesByMonths) {
  make();
  grid->setFocus();
  const auto press = [&](int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(grid, &down);
    advance(20ms);
  };
  // The selection starts on 12 March. Right and left move it by one day, down by seven: 13, 20,
  // 27, back to 26, then 2 and 9 April.
  press(Qt::Key_Right);
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedDate).value(), day(3, 13));
  press(Qt::Key_Down);
  press(Qt::Key_Down);
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedDate).value(), day(3, 27));
  EXPECT_TRUE(grid->dayCellViewModels().at(day(3, 27)).isSelected);
  press(Qt::Key_Left);
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedDate).value(), day(3, 26));
  // Past the last whole row: the grid scrolls it into view.
  press(Qt::Key_Down);
  press(Qt::Key_Down);
  Vorna::Testing::harness().settle();
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedDate).value(), day(4, 9));
  // The week of 9 April is row 216. Five whole rows fit, so the grid scrolls no further than
  // needed and row 212 comes to the top.
  EXPECT_EQ(grid->topSection(), 212) << "the week of 9 April is the last whole row";
  press(Qt::Key_PageDown);
  Vorna::Testing::harness().settle();
  advance(20ms);
  EXPECT_EQ(grid->displayedMonthStart(), day(4, 1));
  // The grid's own arrows come before any shortcut of the page.
  QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Left, Qt::NoModifier);
  // In Qt, accepting this event asks for the key to arrive as an ordinary press instead of
  // triggering a shortcut.
  QCoreApplication::sendEvent(grid, &override);
  EXPECT_TRUE(override.isAccepted());
}

TEST_F(MonthGridStage, TodayMovesAtMidnight) {
  make();
  EXPECT_TRUE(grid->dayCellViewModels().at(day(3, 12)).isToday);
  *now = day(3, 13, 0, 0).addingTimeInterval(30);
  // From 10:00 to midnight is 14 hours. `now` has already been moved to 30 seconds past midnight,
  // so work that falls due on the way reads the new day.
  advance(std::chrono::milliseconds(static_cast<long long>(14 * 3600 * 1000)));
  EXPECT_FALSE(grid->dayCellViewModels().at(day(3, 12)).isToday);
  EXPECT_TRUE(grid->dayCellViewModels().at(day(3, 13)).isToday);
  EXPECT_EQ(grid->cellShowing(day(3, 13))->todayText(), "13");
}

TEST_F(MonthGridStage, ATimeZoneChangeReloadsTheSameOneDoesNot) {
  make();
  const int runs = grid->storeSyncRuns();
  grid->setTimeZone(cal.timeZone());
  grid->setLocale(Platform::Locale("en_US"));
  // Setting an equal zone or locale must start no run. The change to New York below starts one at
  // once, as the count is read without letting the loop run.
  EXPECT_EQ(grid->storeSyncRuns(), runs);
  grid->setTimeZone(Testing::zone("America/New_York"));
  EXPECT_EQ(grid->storeSyncRuns(), runs + 1);
  EXPECT_EQ(grid->calendar().timeZone(), Testing::zone("America/New_York"));
  EXPECT_EQ(grid->calendar().firstWeekday(), 1);
}

TEST_F(MonthGridStage, ACalendarOfMondayFirstStillShowsSundayFirstWeeks) {
  Platform::Calendar monday = cal;
  monday.setFirstWeekday(2);
  // The calendar is replaced before make(), which hands it to the controller. The grid's own copy
  // must still start weeks on weekday 1, Sunday.
  cal = monday;
  make();
  EXPECT_EQ(grid->weekdayHeader().labels()[0], "Sun");
  EXPECT_EQ(grid->calendar().component(Platform::Calendar::Component::weekday, grid->sections().weekStart(210)), 1);
}

TEST_F(MonthGridStage, EachCellShowsItsDayAsTheCalendarComputesItAcrossDaylightSavingChangesAndARebase) {
  // March (the spring change on the 30th), October (the autumn one on the 26th), and October 2028,
  // far enough away to rebase the rows.
  make();
  for (const Date month : {day(3, 1), day(10, 1), wallTime(cal, 2028, 10, 1)}) {
    SCOPED_TRACE(stamp(cal, month));
    grid->scrollToMonth(month, false);
    settle();
    ASSERT_TRUE(grid->displayedMonthStart());
    const auto made = grid->collectionView().visibleItemPaths();
    ASSERT_EQ(made.size(), 10u * 7);
    // The expected day comes from calendar arithmetic and not from multiples of 24 hours, because
    // the days of the clock changes last 23 and 25 hours and would shift the days after them.
    for (const IndexPath& path : made) {
      const Date start = cal.startOfDay(
          *cal.dateByAdding(Platform::Calendar::Component::day, path.item, grid->sections().weekStart(path.section)));
      SCOPED_TRACE(stamp(cal, start));
      const auto found = grid->dayCellViewModels().find(start);
      ASSERT_NE(found, grid->dayCellViewModels().end());
      const MonthCellViewModel& model = found->second;
      EXPECT_EQ(model.dayNumberText, grid->makeDayNumberText(start));
      EXPECT_EQ(model.isWeekend, cal.isDateInWeekend(start));
      EXPECT_EQ(model.isInDisplayedMonth,
                cal.isDateEqualTo(start, *grid->displayedMonthStart(), Platform::Calendar::Component::month));
      EXPECT_EQ(model.isToday, cal.isDateInSameDayAs(start, *now));
      ASSERT_NE(grid->cell(path), nullptr);
      // The model may be right while a reused cell still shows another day, so the cell is checked
      // too.
      EXPECT_EQ(grid->cell(path)->activeDayStart(), start);
    }
  }
}

}  // namespace
}  // namespace Vorna::MonthTesting

namespace Vorna::MonthTesting {
namespace {

using Platform::UI::Testing::accessibleElement;
using Platform::UI::Testing::performAccessibleAction;

TEST_F(MonthGridStage, DaysRowsAndWeekdaysAreElementsAndAnEventRowPressesLikeAClick) {
  Platform::IdentifiedArray<ZelCore::TaskDo> tasks;
  tasks.append(task("t1", "Write report", day(3, 5, 8), day(3, 5, 9)));
  Platform::Shared(SharedKeys::allTasks).set(tasks);
  auto declined = timedEvent("Review", day(3, 5, 14));
  declined.attendees = {ZelCore::Participant(std::nullopt, std::nullopt, "Me", "me@example.com", true,
                                             ZelCore::ResponseStatus::declined)};
  setEvents({timedEvent("Standup", day(3, 5, 9, 30)), declined});
  make();
  const auto wednesday = accessibleElement(*grid, "Wednesday, 5 March 2025");
  EXPECT_EQ(wednesday.role, QAccessible::Cell);
  // The three items are the two events and the task, and the declined event counts among them.
  EXPECT_EQ(wednesday.value, "3 items, 0 hidden");
  EXPECT_EQ(accessibleElement(*grid, "Wednesday, 12 March 2025, today").value, "0 items, 0 hidden");
  EXPECT_EQ(accessibleElement(*grid, "09:30 Standup").role, QAccessible::Button);
  EXPECT_EQ(accessibleElement(*grid, "14:00 Review, declined").role, QAccessible::Button);
  // A task row does nothing when clicked, so it is announced as plain text, while the event rows
  // are buttons.
  EXPECT_EQ(accessibleElement(*grid, "08:00 Write report").role, QAccessible::StaticText);
  EXPECT_EQ(accessibleElement(*grid, "Sun").role, QAccessible::StaticText);
  performAccessibleAction(*grid, "09:30 Standup", QAccessibleActionInterface::pressAction());
  advance(20ms);
  // timedEvent uses its id as the title, so the selected id reads the same as the row's label. The
  // press also selects the day, as a click on the line does.
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedEvents).value(), std::vector<std::string>{"Standup"});
  EXPECT_EQ(Platform::Shared(SharedKeys::selectedDate).value(), day(3, 5));
}

}  // namespace
}  // namespace Vorna::MonthTesting

namespace Vorna::MonthTesting {
namespace {

TEST_F(MonthGridStage, UnderReducedMotionMonthStepsAndTheSnapJumpAndStillComplete) {
  make();
  Platform::UI::Animator::shared().setReducedMotion(true);
  // The checks follow without settling the harness, so the jump must be complete when the call
  // returns. The same holds for the completion callback below.
  grid->showNextMonth();
  EXPECT_FALSE(grid->isSnapping());
  EXPECT_EQ(grid->displayedMonthStart(), day(4, 1));
  bool completed = false;
  grid->scrollToMonth(day(6, 10), true, [&] { completed = true; });
  EXPECT_TRUE(completed);
  EXPECT_EQ(grid->displayedMonthStart(), day(6, 1));
  // The animator is shared by the process, so the setting is put back for the code that runs next.
  Platform::UI::Animator::shared().setReducedMotion(false);
}

TEST_F(MonthGridStage, AGestureEndingDuringAWindowResizeDoesNotSnapButRunsWhatItPutOff) {
  make();
  const int runs = grid->storeSyncRuns();
  gestureTo(*this, 212);
  setEvents({timedEvent("held", day(3, 20, 9))});
  advance(300ms);
  EXPECT_EQ(grid->storeSyncRuns(), runs);
  const double offset = grid->contentOffset();
  // The resize has to begin before the gesture ends, since the end of the gesture is the moment
  // when a snap would start.
  grid->windowLiveResizeBegan();
  endGesture(*this);
  EXPECT_FALSE(grid->isLiveScrolling());
  EXPECT_FALSE(grid->isSnapping());
  EXPECT_EQ(grid->contentOffset(), offset);
  advance(200ms);
  // Work held back by the gesture normally waits for the snap. With no snap to wait for, it must
  // still run, and once.
  EXPECT_EQ(grid->storeSyncRuns(), runs + 1);
  grid->windowLiveResizeEnded();
}

TEST_F(MonthGridStage, NothingRunsForAGridReleasedWithWorkPending) {
  make();
  setEvents({timedEvent("late", day(3, 20, 9))});
  advance(80ms);  // the store synchronisation is scheduled
  grid->syncFromStore();  // and one is on the pool
  // Deleting the child also takes it out of its Qt parent, so the window will not delete it again.
  // The pending debounce and the result from the pool now come due for a grid that is gone, and
  // the test passes by reaching its end.
  delete grid;
  grid = nullptr;
  for (int i = 0; i < 5; ++i) advance(100ms);
  SUCCEED();
}

}  // namespace
}  // namespace Vorna::MonthTesting
