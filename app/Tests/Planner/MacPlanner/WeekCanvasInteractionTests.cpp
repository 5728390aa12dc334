/*
 * Sends made-up mouse, wheel and key events to a week canvas and checks which requests reach its
 * recording delegate, what drag state shows meanwhile and that it is gone afterwards. A test
 * builds a canvas with stage() or make(), feeds it gestures in viewport coordinates and compares
 * delegate->calls with the expected lines, order included. The recorder outlives a rebuilt canvas,
 * so loops that compare its calls clear them first. Scrolling at the edges runs on a virtual
 * clock, and some tests build the canvas without a band or crowd one slot.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QWheelEvent>

#include <QKeyEvent>
#include <QTest>

#include <functional>

#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Planner/MacPlanner/WeekCanvasOverflowList.hpp"
#include "platform/UI/UITesting.hpp"
#include "app/Tests/Planner/MacPlanner/WeekCanvasTestStage.hpp"

namespace Vorna::Testing {
namespace {

using Calls = std::vector<std::string>;

// Gives the gesture tests one known set of items. stage() goes through make(), so calling it again
// replaces window and canvas, and a row of a table can't inherit a selection, a hover or an
// unfinished drag from the row before.
struct CanvasInteraction : CanvasStage {
  // A meeting 09:00-10:00 on Tuesday (column 1), a task 14:00-15:00 on Wednesday (column 2), a
  // read-only busy time 11:00-12:00 on Tuesday, and a five-minute item at 16:00 on Tuesday.
  void stage(bool inspection = false) {
    make();
    CalendarEvent task = item(2, "Task", 2, 14, 0, 15, 0);
    task.isTask = true;
    task.taskId = "task-1";
    CalendarEvent busy = item(3, "Busy", 1, 11, 0, 12, 0);
    // An item that isn't interactive gets no gesture of its own: a press on it counts as a press
    // on the grid and selects the day, and the pointer over it stays an arrow.
    busy.isInteractive = false;
    // A minute is one point, below a band of 32: the meeting's box runs from y 32 + 9 * 60 = 572
    // to 632. By its time the short item would be five points high, but the table presses it at
    // minute 7, so it relies on the box being drawn taller.
    canvas->setTimedEvents({item(1, "Meeting", 1, 9, 0, 10, 0), task, busy, item(4, "Short", 1, 16, 0, 16, 5)});
    canvas->setInspectionModeActive(inspection);
    settle();
  }
};

// Every row of the interaction table: the gesture, then what the delegate heard.
TEST_F(CanvasInteraction, GesturesBecomeTheirRequests) {
  // A row holds a function and not ready points, since point() asks the canvas to convert and
  // stage() builds a new canvas for each row. The calls are compared whole, so an extra request
  // fails a row just as a missing one does.
  struct Row {
    const char* name;
    std::function<void(CanvasInteraction&)> gesture;
    Calls expected;
    bool inspection = false;
  };
  // Times snap to the nearest quarter hour, and a move keeps the distance between pointer and
  // start. The 9:00 meeting grabbed at 9:30 and dropped at 13:37 in column 3 has its pointer
  // snapped to 13:30, less 30 minutes: 13:00 - 14:00. A top edge dropped at 8:10 becomes 8:15;
  // pulled to 12:00 it stops at 9:45, a quarter hour before the end. A created span has its ends
  // put in order of time, so going from column 3 at 10:00 to column 0 at 12:00 gives d0 12:00 - d3
  // 10:00.
  const Row rows[] = {
      {"a press and release on an item selects it",
       [](auto& t) { t.drag(t.point(1, 9, 30), t.point(1, 9, 32)); },
       {"select Meeting"}},
      {"a move dragged back to its start still sends the move",
       [](auto& t) {
         // Spelled out because drag() never turns back. The first held move starts the drag, and
         // from then on a return to the start doesn't make it a click again: the release reports
         // the unchanged 09:00 - 10:00.
         t.press(t.point(1, 9, 30));
         t.moveHeld(t.point(1, 11, 30));
         t.moveHeld(t.point(1, 9, 30));
         t.release(t.point(1, 9, 30));
       },
       {"select Meeting", "move Meeting d1 09:00 - d1 10:00"}},
      {"a move goes in quarter hours and across days",
       [](auto& t) { t.drag(t.point(1, 9, 30), t.point(3, 13, 37)); },
       {"select Meeting", "move Meeting d3 13:00 - d3 14:00"}},
      {"a move past the last column keeps the time of day in the last column",
       [](auto& t) { t.drag(t.point(1, 9, 30), t.point(20, 12, 30)); },
       {"select Meeting", "move Meeting d13 12:00 - d13 13:00"}},
      {"a move before the first column lands in column 0",
       [](auto& t) { t.drag(t.point(1, 9, 30), t.point(-3, 9, 30)); },
       {"select Meeting", "move Meeting d0 09:00 - d0 10:00"}},
      {"released over the band it becomes all-day in the column under the pointer",
       [](auto& t) { t.drag(t.point(1, 9, 30), QPointF(2 * 220 + 50, 10)); },
       {"select Meeting", "allday Meeting 2"}},
      {"released above the canvas, over the strip, too",
       [](auto& t) { t.drag(t.point(1, 9, 30), QPointF(3 * 220 + 50, -40)); },
       {"select Meeting", "allday Meeting 3"}},
      {"over the band past the grid's end the column is clamped",
       [](auto& t) { t.drag(t.point(1, 9, 30), QPointF(30 * 220, 10)); },
       {"select Meeting", "allday Meeting 13"}},
      {"back below the band a drag is a move again",
       [](auto& t) {
         t.press(t.point(1, 9, 30));
         t.moveHeld(QPointF(300, 10));
         t.moveHeld(t.point(1, 10, 30));
         t.release(t.point(1, 10, 30));
       },
       {"select Meeting", "move Meeting d1 10:00 - d1 11:00"}},
      {"the top edge pulled below the end keeps a quarter hour",
       [](auto& t) { t.drag(t.point(1, 9, 3), t.point(1, 12, 0)); },
       {"select Meeting", "top Meeting d1 09:45 - d1 10:00"}},
      {"the top edge follows the pointer's column and time",
       [](auto& t) { t.drag(t.point(1, 9, 3), t.point(0, 8, 10)); },
       {"select Meeting", "top Meeting d0 08:15 - d1 10:00"}},
      {"the bottom edge pulled above the start keeps a quarter hour",
       [](auto& t) { t.drag(t.point(1, 9, 57), t.point(1, 7, 0)); },
       {"select Meeting", "bottom Meeting d1 09:00 - d1 09:15"}},
      {"the bottom edge rounds to the quarter",
       [](auto& t) { t.drag(t.point(1, 9, 57), t.point(1, 11, 52)); },
       {"select Meeting", "bottom Meeting d1 09:00 - d1 11:45"}},
      {"on a twelve-point box the overlap of the handles is the top edge",
       [](auto& t) { t.drag(t.point(1, 16, 7), t.point(1, 15, 0)); },
       {"select Short", "top Short d1 15:00 - d1 16:05"}},
      {"shift on an item highlights and never drags",
       [](auto& t) { t.drag(t.point(1, 9, 30), t.point(3, 14, 0), Qt::ShiftModifier); },
       {"highlight Meeting +"}},
      {"ctrl on an item highlights too",
       [](auto& t) { t.drag(t.point(1, 9, 30), t.point(3, 14, 0), Qt::ControlModifier); },
       {"highlight Meeting +"}},
      {"the task's checkbox only toggles it",
       [](auto& t) { t.drag(QPointF(2 * 220 + 2 + 7, 32 + 14 * 60 + 2 + 7), t.point(3, 17, 0)); },
       {"toggle Task"}},
      {"beside the checkbox the task is selected",
       [](auto& t) { t.drag(t.point(2, 14, 30), t.point(2, 14, 31)); },
       {"select Task"}},
      {"a press on empty grid selects the day",
       [](auto& t) { t.drag(t.point(3, 8, 0), t.point(3, 8, 2)); },
       {"day 3"}},
      {"with shift the day is added and nothing is created",
       [](auto& t) { t.drag(t.point(3, 8, 0), t.point(3, 11, 0), Qt::ShiftModifier); },
       {"day 3 +"}},
      {"a read-only item is empty grid",
       [](auto& t) { t.drag(t.point(1, 11, 10), t.point(1, 11, 12)); },
       {"day 1"}},
      {"dragging down on empty grid creates the span",
       [](auto& t) { t.drag(t.point(3, 10, 7), t.point(3, 11, 53)); },
       {"day 3", "create d3 10:00 - d3 12:00"}},
      {"dragging up from the anchor creates up to it",
       [](auto& t) { t.drag(t.point(3, 11, 0), t.point(3, 9, 20)); },
       {"day 3", "create d3 09:15 - d3 11:00"}},
      {"a span dragged back onto its anchor keeps a quarter hour",
       [](auto& t) {
         // The first held move covers 60 points and starts the creation. Back on the anchor the
         // span has no length and is widened to 15 minutes, 10:00 - 10:15, whereas a drag that
         // never got ten points away creates nothing.
         t.press(t.point(3, 10, 0));
         t.moveHeld(t.point(3, 11, 0));
         t.moveHeld(t.point(3, 10, 0));
         t.release(t.point(3, 10, 0));
       },
       {"day 3", "create d3 10:00 - d3 10:15"}},
      {"sideways at the same time of day creates nothing",
       [](auto& t) { t.drag(t.point(3, 10, 0), t.point(0, 10, 0)); },
       {"day 3"}},
      {"less than ten points of time creates nothing",
       [](auto& t) { t.drag(t.point(3, 10, 0), t.point(3, 10, 6)); },
       {"day 3"}},
      {"once begun a span may reach across days",
       [](auto& t) { t.drag(t.point(3, 10, 0), t.point(0, 12, 0)); },
       {"day 3", "create d0 12:00 - d3 10:00"}},
      {"a press in the band selects the day and anchors nothing",
       [](auto& t) { t.drag(QPointF(220 * 2 + 10, 10), t.point(2, 10, 0)); },
       {"day 2"}},
      {"a double click on empty grid creates an hour from the rounded time",
       [](auto& t) { t.doubleClick(t.point(3, 10, 53)); },
       {"day 3", "create d3 11:00 - d3 12:00"}},
      {"a double click on an item repeats the press",
       [](auto& t) { t.doubleClick(t.point(1, 9, 30)); },
       {"select Meeting", "select Meeting"}},
      {"a double click in the band only selects the day",
       [](auto& t) { t.doubleClick(QPointF(10, 10)); },
       {"day 0", "day 0"}},
      {"in inspection mode a press on an item sends nothing",
       [](auto& t) { t.drag(t.point(1, 9, 30), t.point(2, 12, 0)); },
       {},
       true},
      {"in inspection mode a press on empty grid still selects the day, and creates nothing",
       [](auto& t) { t.drag(t.point(3, 10, 0), t.point(3, 12, 0)); },
       {"day 3"},
       true},
      {"in inspection mode a double click creates nothing",
       [](auto& t) { t.doubleClick(t.point(3, 10, 0)); },
       {"day 3", "day 3"},
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    delegate->calls.clear();
    stage(row.inspection);
    row.gesture(*this);
    settle();
    EXPECT_EQ(delegate->calls, row.expected);
    // Whatever the gesture was, its release must leave nothing behind: a leftover drag, pending
    // press, overlay or suppression would change how the next press or move is read.
    EXPECT_FALSE(canvas->dragState());
    EXPECT_FALSE(canvas->pendingDragState());
    EXPECT_FALSE(canvas->creationDragOverlay());
    EXPECT_FALSE(canvas->suppressDragUntilMouseUp());
  }
}

// Seconds are cut off before the rounding: 10:07:59 counts as 10:07 and falls to 10:00, although
// it lies past the midpoint of 10:07:30, while 10:08 rises to 10:15. At 23:53 the rounding carries
// into the next column, d2 00:00.
TEST_F(CanvasInteraction, QuarterHourRoundingDropsSeconds) {
  stage();
  struct Row {
    int hour, minute, second;
    const char* expected;
  } rows[] = {{10, 7, 59, "d1 10:00"}, {10, 8, 0, "d1 10:15"}, {10, 52, 30, "d1 10:45"},
              {10, 53, 0, "d1 11:00"}, {23, 53, 0, "d2 00:00"}, {0, 0, 0, "d1 00:00"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.expected);
    EXPECT_EQ(describe(canvas->snappedDate(wallTime(cal, 2025, 6, 10, r.hour, r.minute, r.second))), r.expected);
  }
  // A point in the band is midnight of its column.
  EXPECT_EQ(describe(canvas->snappedDateAtPoint(QPointF(2 * 220 + 5, 3))), "d2 00:00");
}

TEST_F(CanvasInteraction, ADragShowsItsProposalsWhileItRunsAndEscapeCancelsIt) {
  stage();
  // Collects each band column the canvas announces. The comparison below also counts the signals:
  // entering column 2 gives 2, leaving it gives an empty value, and neither the other moves nor
  // Escape add one.
  std::vector<std::optional<std::int64_t>> bandDays;
  QObject::connect(canvas, &WeekCanvasView::allDayDropTargetChanged,
                   [&](std::optional<std::int64_t> day) { bandDays.push_back(day); });
  press(point(1, 9, 30));
  moveHeld(point(1, 9, 32));
  EXPECT_TRUE(canvas->pendingDragState());  // not 4 points yet
  EXPECT_FALSE(canvas->dragState());
  moveHeld(point(1, 11, 30));
  ASSERT_TRUE(canvas->dragState());
  EXPECT_EQ(describe(canvas->dragState()->proposedStart), "d1 11:00");
  moveHeld(QPointF(2 * 220 + 5, 5));
  EXPECT_EQ(canvas->dragState()->hoveringAllDayDayIndex, 2);
  moveHeld(point(1, 11, 30));
  // The button is still down when Escape ends the drag. The move and release that follow belong to
  // the same press and must not start a second drag; the select line came with the press and
  // stays.
  QTest::keyClick(canvas, Qt::Key_Escape);
  EXPECT_FALSE(canvas->dragState());
  moveHeld(point(1, 13, 30));
  release(point(1, 13, 30));
  settle();
  EXPECT_EQ(delegate->calls, Calls{"select Meeting"});  // the cancelled move sent nothing
  EXPECT_EQ(bandDays, (std::vector<std::optional<std::int64_t>>{2, std::nullopt}));

  // A creation too.
  delegate->calls.clear();
  press(point(3, 10, 0));
  moveHeld(point(3, 12, 0));
  ASSERT_TRUE(canvas->creationDragOverlay());
  QTest::keyClick(canvas, Qt::Key_Escape);
  EXPECT_FALSE(canvas->creationDragOverlay());
  release(point(3, 12, 0));
  EXPECT_EQ(delegate->calls, Calls{"day 3"});
}

TEST_F(CanvasInteraction, KeysCopyPasteAndDeleteWithOrWithoutADelegateAndPassInInspection) {
  struct Row {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* request;  // nullptr: the key passes on
  } rows[] = {
      {"ctrl c copies", Qt::Key_C, Qt::ControlModifier, "copy"},
      {"ctrl shift c copies (caps lock and further modifiers count)", Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier,
       "copy"},
      {"ctrl v pastes", Qt::Key_V, Qt::ControlModifier, "paste"},
      {"backspace deletes", Qt::Key_Backspace, {}, "delete"},
      {"delete deletes with modifiers", Qt::Key_Delete, Qt::ShiftModifier, "delete"},
      {"a plain c passes", Qt::Key_C, {}, nullptr},
      {"escape without a gesture passes", Qt::Key_Escape, {}, nullptr},
  };
  // The two switches do different things. Inspection lets each of these keys pass on, whereas a
  // missing delegate only takes away the listener: ctrl c is still accepted, and no line is
  // recorded.
  for (const bool inspection : {false, true}) {
    for (const bool withDelegate : {true, false}) {
      stage(inspection);
      // Only after stage(), because make() installs the recorder on the new canvas.
      if (!withDelegate) canvas->setInteractionDelegate({});
      for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + (inspection ? ", inspecting" : "") + (withDelegate ? "" : ", no delegate"));
        delegate->calls.clear();
        // Built by hand so that its accepted flag can be read afterwards. Qt offers an ignored key
        // to the parent widgets with the same event, and the stage's window overrides nothing but
        // painting, so a false flag means that the canvas let the key pass.
        QKeyEvent press(QEvent::KeyPress, r.key, r.modifiers);
        QApplication::sendEvent(canvas, &press);
        const bool consumed = r.request != nullptr && !inspection;
        EXPECT_EQ(press.isAccepted(), consumed);
        EXPECT_EQ(delegate->calls, consumed && withDelegate ? Calls{r.request} : Calls{});
      }
    }
  }
}

TEST_F(CanvasInteraction, WithoutADelegateGesturesStillEndCleanly) {
  stage();
  canvas->setInteractionDelegate({});
  drag(point(1, 9, 30), point(2, 12, 0));
  doubleClick(point(3, 10, 0));
  drag(point(3, 10, 0), point(3, 12, 0));
  settle();
  EXPECT_TRUE(delegate->calls.empty());
  EXPECT_FALSE(canvas->dragState());
  EXPECT_FALSE(canvas->creationDragOverlay());
}

TEST_F(CanvasInteraction, ThePointerShowsCursorsAndAReadOnlyItemShowsTheArrow) {
  stage();
  // The points can be computed here since stage() has already built the canvas that point() needs.
  // Minutes 3 and 57 lie three points inside the meeting's top and bottom edges, in the bands that
  // resize it; minute 30 is well between them.
  struct Row {
    const char* name;
    QPointF at;
    Qt::CursorShape cursor;
  } rows[] = {
      {"inside an item", point(1, 9, 30), Qt::PointingHandCursor},
      {"its top band", point(1, 9, 3), Qt::SizeVerCursor},
      {"its bottom band", point(1, 9, 57), Qt::SizeVerCursor},
      {"a read-only item", point(1, 11, 30), Qt::ArrowCursor},
      {"empty grid", point(3, 11, 30), Qt::ArrowCursor},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    hover(r.at);
    EXPECT_EQ(canvas->cursor().shape(), r.cursor);
  }
  hover(point(1, 9, 30));
  EXPECT_TRUE(canvas->hoveredEventId());
  hover(point(1, 11, 30));  // the read-only item hides the card
  EXPECT_FALSE(canvas->hoveredEventId());
  // A wheel scroll moves the grid under a pointer at rest: the card of what was under it goes.
  hover(point(1, 9, 30));
  ASSERT_TRUE(canvas->hoveredEventId());
  const QPointF at = canvas->toLocal(point(1, 9, 30));
  // An angle delta of -120 is one notch of a usual wheel, turned towards the user. No mouse move
  // goes with it, so the hovered id has to be cleared by the scrolling itself.
  QWheelEvent wheel(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                    false);
  QApplication::sendEvent(canvas, &wheel);
  EXPECT_FALSE(canvas->hoveredEventId());
}

TEST_F(CanvasInteraction, AGestureHeldNearTheTopOrBottomEdgeScrollsTheGrid) {
  stage();
  scroll->setOrigin(QPointF(0, 300));
  const double startY = scroll->origin().y();
  press(canvas->toLocal(QPointF(220 + 100, 32 + 9 * 60 + 30)));  // the meeting, 9:30
  moveHeld(QPointF(320, viewportHeight - 4));                    // resting by the bottom edge
  ASSERT_TRUE(canvas->dragState());
  // No mouse event is sent during this half second of virtual time, so a changed origin can only
  // come from the pointer being held near the edge.
  advance(std::chrono::milliseconds(500));
  EXPECT_GT(scroll->origin().y(), startY + 30);
  // The proposal follows the document under the resting pointer.
  const double documentY = scroll->origin().y() + viewportHeight - 4;
  EXPECT_EQ(canvas->dragState()->proposedStart,
            canvas->snappedDateAtPoint(QPointF(320, documentY)).addingTimeInterval(-30 * 60));
  const double held = scroll->origin().y();
  moveHeld(QPointF(320, viewportHeight / 2));  // away from the edge: it stops
  advance(std::chrono::milliseconds(500));
  EXPECT_EQ(scroll->origin().y(), held);
  moveHeld(QPointF(320, 5));  // by the top edge it scrolls back
  advance(std::chrono::milliseconds(200));
  EXPECT_LT(scroll->origin().y(), held);
  release(QPointF(320, 5));
  // The pointer is still by the top edge, where a held drag scrolls, so only the release can have
  // stopped it. A timer left running would move the origin in the next 200 milliseconds.
  const double released = scroll->origin().y();
  advance(std::chrono::milliseconds(200));
  EXPECT_EQ(scroll->origin().y(), released);
}

// A short drag into the bottom edge, held there for a quarter of a second, moves the meeting by
// about what the pointer moved, not by hours: the grid scrolls slowly at the zone's inner side.
TEST_F(CanvasInteraction, AShortDragIntoTheBottomEdgeMovesTheEventByAboutThePointersWay) {
  stage();
  scroll->setOrigin(QPointF(0, 32 + 9 * 60 + 30 - (viewportHeight - 40)));  // 9:30 is 40 points above the bottom
  const QPointF from = canvas->toLocal(QPointF(220 + 100, 32 + 9 * 60 + 30));
  ASSERT_NEAR(from.y(), viewportHeight - 40, 0.5);
  press(from);
  moveHeld(from + QPointF(0, 15));
  moveHeld(from + QPointF(0, 30));  // 10 points above the bottom edge
  ASSERT_TRUE(canvas->dragState());
  advance(std::chrono::milliseconds(250));
  // The difference is in seconds. The pointer's own 30 points are worth 30 minutes, so the limit
  // of 3600 leaves another 30 for what the grid scrolls in 250 milliseconds and for the rounding
  // to a quarter hour.
  const double moved = canvas->dragState()->proposedStart.timeIntervalSince(canvas->dragState()->originalStart);
  EXPECT_GT(moved, 0);
  EXPECT_LE(moved, 3600) << "30 points and a quarter second moved it " << moved / 60 << " minutes";
  release(from + QPointF(0, 30));
}

}  // namespace
}  // namespace Vorna::Testing

namespace Vorna::Testing {
namespace {

// The planner's canvas has no band of its own: only a point above the viewport, over the strip,
// is the band there, at any vertical scroll.
TEST_F(CanvasInteraction, WithoutABandOnlyAboveTheViewportConvertsAtAnyScroll) {
  // Without a band the day is 24 * 60 = 1440 points high, so at 840 its end sits on the bottom of
  // the 600-point viewport. The same two viewport points must mean the same at each of these
  // origins.
  for (const double originY : {0.0, 400.0, 840.0}) {
    SCOPED_TRACE(originY);
    delegate->calls.clear();
    // With an allDayHeight of 0 midnight is at document y 0. point() adds 32 for the band and
    // would be off here, so the grab is written out: 12:30 is y 12 * 60 + 30 = 750.
    make(ZelCore::Appearance::light, {.dayWidth = 220, .allDayHeight = 0, .hourRowHeight = 60, .dayGutter = 1});
    canvas->setTimedEvents({timed(1, "Meeting", at(1, 12), at(1, 13))});
    // Has to follow make(), which puts the origin back to 0.
    scroll->setOrigin(QPointF(0, originY));
    settle();
    std::vector<std::optional<std::int64_t>> days;
    QObject::connect(canvas, &WeekCanvasView::allDayDropTargetChanged,
                     [&](std::optional<std::int64_t> d) { days.push_back(d); });
    const QPointF grab = canvas->toLocal(QPointF(220 + 100, 12 * 60 + 30));
    press(grab);
    moveHeld(QPointF(grab.x(), 2));  // the viewport's top row: not the band
    ASSERT_TRUE(canvas->dragState());
    EXPECT_FALSE(canvas->dragState()->hoveringAllDayDayIndex);
    moveHeld(QPointF(2 * 220 + 10, -10));  // above it
    EXPECT_EQ(canvas->dragState()->hoveringAllDayDayIndex, 2);
    release(QPointF(2 * 220 + 10, -10));
    settle();
    EXPECT_EQ(delegate->calls, (Calls{"select Meeting", "allday Meeting 2"}));
    EXPECT_EQ(days, (std::vector<std::optional<std::int64_t>>{2, std::nullopt}));
  }
}

TEST_F(CanvasInteraction, TabReachesTheCanvasAndAPressFocusesIt) {
  stage();
  EXPECT_EQ(canvas->focusPolicy(), Qt::StrongFocus);
  // The canvas may already have the focus from being shown; without this the last check could pass
  // although the press did nothing.
  canvas->clearFocus();
  press(point(3, 10, 0));
  release(point(3, 10, 0));
  EXPECT_TRUE(canvas->hasFocus());
}

}  // namespace
}  // namespace Vorna::Testing

#include "app/Sources/Planner/MacPlanner/AllDayStripView.hpp"

namespace Vorna::Testing {
namespace {

// In the planner the canvas has no band: a timed item dragged up over the strip outlines the
// strip's column under the pointer, and the outline goes when the drag ends.
TEST_F(CanvasInteraction, ADragAboveTheCanvasOutlinesTheStripsColumn) {
  make(ZelCore::Appearance::light, {.dayWidth = 220, .allDayHeight = 0, .hourRowHeight = 60, .dayGutter = 1});
  // Metrics, day count and scroll model are the canvas's own, so a column index means the same day
  // in both views.
  auto* strip = new AllDayStripView(cal, cal.timeZone(), Platform::Locale("en_US"), base,
                                    {.dayWidth = 220, .allDayHeight = 0, .hourRowHeight = 60, .dayGutter = 1}, 14,
                                    *scroll, window.get());
  // This signal is what ties the two views together here: the canvas reports a column or an empty
  // value, and the strip takes it as its outlined column.
  QObject::connect(canvas, &WeekCanvasView::allDayDropTargetChanged, strip, &AllDayStripView::setDropTargetDay);
  canvas->setTimedEvents({timed(1, "Meeting", at(1, 9), at(1, 10))});
  settle();
  const QPointF grab = canvas->toLocal(QPointF(220 + 100, 9 * 60 + 30));
  press(grab);
  // x 670 lies in column 3, which runs from 660 to 880. The event still goes to the canvas at a
  // negative y, as Qt does while a button pressed on a widget is held.
  moveHeld(QPointF(3 * 220 + 10, -8));
  EXPECT_EQ(strip->dropTargetDay(), 3);
  moveHeld(grab);
  EXPECT_FALSE(strip->dropTargetDay());
  moveHeld(QPointF(2 * 220 + 10, -8));
  EXPECT_EQ(strip->dropTargetDay(), 2);
  release(QPointF(2 * 220 + 10, -8));
  EXPECT_FALSE(strip->dropTargetDay());
}


// Twenty tasks at one time over an interview: the boxes stay readable, the rest stand behind a
// "+N" box, and a click on it lists that slot; a row of the list selects its item.
TEST_F(CanvasInteraction, ACrowdedSlotShowsAPlusBoxThatListsItsItems) {
  for (const ZelCore::Appearance look : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    SCOPED_TRACE(look == ZelCore::Appearance::light ? "light" : "dark");
    make(look);
    std::vector<CalendarEvent> items = {item(100, "Interview", 1, 13, 30, 15, 0)};
    // The last title is longer than the list is wide.
    for (int i = 1; i <= 20; ++i) {
      items.push_back(item(i, i == 20 ? "Write the quarterly budget summary for the board meeting" : "Task " + std::to_string(i), 1, 14, 0, 14, 30));
    }
    canvas->setTimedEvents(items);
    scroll->setOrigin(QPointF(0, 32 + 12 * 60));
    settle();
    canvas->rebuildTimedFrames();
    for (const TimedEventFrame& f : canvas->cachedTimedFrames()) {
      EXPECT_GE(f.frame.width(), TimedEventFrame::minimumColumnWidth - 0.01) << f.event.title;
    }
    ASSERT_EQ(canvas->cachedOverflow().size(), 1u);
    // Taken as a copy, so that comparing it with the list doesn't depend on the cache staying as
    // it is while the list opens.
    const TimedEventOverflow box = canvas->cachedOverflow()[0];
    // The drawn boxes and the items behind +N must add up to the 21 items set; a lost or doubled
    // one would change the sum.
    EXPECT_EQ(canvas->cachedTimedFrames().size() + box.events.size(), items.size());
    harness().snapshot(*window, std::string("week-canvas-crowded-slot-") +
                                    (look == ZelCore::Appearance::light ? "light" : "dark"));
    delegate->calls.clear();
    const QPointF plus = canvas->toLocal(box.frame.center());
    press(plus);
    release(plus);
    settle();
    auto* list = dynamic_cast<WeekCanvasOverflowList*>(canvas->overflowList());
    ASSERT_NE(list, nullptr) << "the click opens the slot's list";
    ASSERT_EQ(list->rows().size(), box.events.size());
    EXPECT_EQ(delegate->calls, Calls{}) << "the press on the +N box selects nothing";
    // The ellipsis is checked only if the long title stands behind the +N box, and which items do
    // is up to the layout. The flag makes the test fail instead of quietly skipping that check.
    bool sawLong = false;
    // Rows and events are matched by index, so the list has to keep the order of the box.
    for (std::size_t i = 0; i < box.events.size(); ++i) {
      const QString title = QString::fromStdString(box.events[i].title);
      const QString shown = list->rows()[i]->shownText();
      if (title.startsWith("Write")) {
        sawLong = true;
        EXPECT_TRUE(shown.endsWith(QChar(0x2026)) && shown.size() < title.size()) << "a long title ends with an ellipsis: " << shown.toStdString();
      } else {
        EXPECT_EQ(shown, title);
      }
    }
    EXPECT_TRUE(sawLong) << "the long title is among the listed items";
    Platform::UI::Testing::click(*list->rows().front());
    settle();
    EXPECT_EQ(delegate->calls, Calls{"select " + box.events.front().title});
    EXPECT_EQ(canvas->overflowList(), nullptr) << "the list closes";
  }
}

// A crowded slot at the window's bottom edge: its list opens within the window (upward, as there
// is no room below), on the theme's card colours.
TEST_F(CanvasInteraction, TheListOfACrowdedSlotAtTheBottomOpensWithinTheWindowOnTheCardColours) {
  for (const ZelCore::Appearance look : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    SCOPED_TRACE(look == ZelCore::Appearance::light ? "light" : "dark");
    make(look);
    std::vector<CalendarEvent> items = {item(100, "Interview", 1, 13, 30, 15, 0)};
    for (int i = 1; i <= 12; ++i) items.push_back(item(i, "Task " + std::to_string(i), 1, 14, 0, 14, 30));
    canvas->setTimedEvents(items);
    settle();
    canvas->rebuildTimedFrames();
    ASSERT_EQ(canvas->cachedOverflow().size(), 1u);
    const TimedEventOverflow box = canvas->cachedOverflow()[0];
    // The box a little above the window's bottom edge.
    scroll->setOrigin(QPointF(0, box.frame.bottom() + 20 - canvas->height()));
    settle();
    const QPointF plus = canvas->toLocal(box.frame.center());
    // Guards the setup: had the grid not scrolled that far, the list would have room below the box
    // and the test would say nothing about opening upward.
    ASSERT_GT(plus.y(), canvas->height() - 60);
    press(plus);
    release(plus);
    settle();
    auto* list = dynamic_cast<WeekCanvasOverflowList*>(canvas->overflowList());
    ASSERT_NE(list, nullptr);
    const QRect frame(list->mapTo(window.get(), QPoint(0, 0)), list->size());
    EXPECT_TRUE(window->rect().contains(frame)) << "the list at " << frame.top() << "+" << frame.height()
                                                << " in a window " << window->height() << " high";
    // A list squeezed to a few points would fit the window too, so its height is checked as well.
    EXPECT_GT(frame.height(), 100) << "a list of twelve rows";
    const QImage image = list->grab().toImage();
    const QColor fill = image.pixelColor(list->rect().center().x(), 3);
    // QColor::name() gives the colour as #rrggbb without its alpha, so the comparison is on red,
    // green and blue alone.
    EXPECT_EQ(fill.name().toStdString(), Theme::resolve(ZelCore::DesignColor::background(), list).name().toStdString())
        << "the list's fill is the theme's card background";
    EXPECT_NE(image.pixelColor(0, image.height() / 2).name().toStdString(), fill.name().toStdString())
        << "the list's edge shows its border, or the card melts into the page under it";
    harness().snapshot(*window, std::string("week-canvas-crowded-slot-list-") +
                                    (look == ZelCore::Appearance::light ? "light" : "dark"));
    QTest::keyClick(list, Qt::Key_Escape);
    settle();
  }
}

}  // namespace
}  // namespace Vorna::Testing
