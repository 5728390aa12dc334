/*
 * Drives a week canvas in a test window and checks its layout cache, painted boxes, now line,
 * hover card, scroll bar, accessible elements and task drops. A test that needs the canvas calls
 * make(), hands over items or sets the scroll origin, and lets settle() run the pending work
 * before it reads results. The canvas's own counters (layoutPasses, boxRenders, nowLineTicks) show
 * how much work a change caused, and delegate->calls records what the canvas reported. Delays run
 * on advance(), so half a second or a minute costs no waiting. Expected pixels come from columns
 * 220 wide, a 32-high band at the top and 60 per hour.
 */
#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>

#include "app/Sources/Data/Models/DragKeys.hpp"
#include "app/Sources/Data/Models/StartupKeys.hpp"
#include "app/Sources/Planner/MacPlanner/TimedEventsEqual.hpp"
#include "app/Tests/Planner/MacPlanner/WeekCanvasTestStage.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/DragDrop.hpp"
#include "platform/UI/OverlayScrollBar.hpp"
#include <QScrollBar>

namespace Vorna::Testing {
namespace {

namespace UI = Platform::UI;
using Calls = std::vector<std::string>;

// Derives the mail name from the display name, lower case with dots for spaces: "Test User" gives
// "test.user" before the domain. Both optional fields stay empty, so two people differ here only
// by name, status and self.
ZelCore::Participant person(const std::string& name, ZelCore::ResponseStatus status, bool self = false) {
  std::string mail = name;
  std::transform(mail.begin(), mail.end(), mail.begin(), [](char c) { return c == ' ' ? '.' : static_cast<char>(std::tolower(c)); });
  return ZelCore::Participant(std::nullopt, std::nullopt, name, mail + "@example.com", self, status);
}

// Fixture for the tests that work with items, the pointer and scrolling; the drag tests have their
// own below.
struct CanvasView : CanvasStage {
  // Delivers the Leave event by hand and synchronously, so the hover has ended by the time this
  // returns.
  void leave() {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(canvas, &e);
  }
  // Builds a new list on each call, so a test can change its copy and still compare with an
  // untouched one. Tests rely on the layout: one item a day on days 0 to 2, index 1 being
  // "Review", and nothing on day 3. From 9:00 to 13:00 the boxes lie between 32 + 9 * 60 = 572 and
  // 812 in the content.
  std::vector<CalendarEvent> week() const {
    return {item(1, "Standup", 0, 9, 0, 9, 30), item(2, "Review", 1, 10, 0, 11, 0), item(3, "Lunch", 2, 12, 0, 13, 0)};
  }
};

// Equality decides whether the canvas may keep its cache, so a field left out of the comparison
// would leave an old box on screen. Each row changes one thing in a list of three.
TEST_F(CanvasView, TheChangeTestComparesWholeRecordsInAnyOrder) {
  const auto base = week();
  struct Row {
    const char* name;
    std::function<void(std::vector<CalendarEvent>&)> change;
    bool equal;
  } rows[] = {
      {"the same list", [](auto&) {}, true},
      {"another order", [](auto& l) { std::reverse(l.begin(), l.end()); }, true},
      {"one fewer", [](auto& l) { l.pop_back(); }, false},
      {"another id", [](auto& l) { l[0].id = idNumber(99); }, false},
      {"a title", [](auto& l) { l[1].title = "Retro"; }, false},
      {"notes", [](auto& l) { l[1].notes = "Agenda"; }, false},
      {"an answer", [](auto& l) { l[1].selfStatus = ZelCore::ResponseStatus::declined; }, false},
      {"a type", [](auto& l) { l[1].isFocusTime = true; }, false},
      {"attendees", [](auto& l) { l[1].attendees = CalendarEvent::makeAttendees({person("Ada", ZelCore::ResponseStatus::accepted)}); }, false},
      {"a calendar name", [](auto& l) { l[1].calendarName = "Work"; }, false},
      {"two with one id against two others", [](auto& l) { l[2].id = l[0].id; }, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // A new copy for each row keeps one row's change out of the next.
    auto changed = base;
    r.change(changed);
    // Asked in both directions: a comparison that only looks up the items of one list in the other
    // could miss a repeated id. In the last row the ids are 1, 2, 1 against 1, 2, 3, so the counts
    // match although the lists do not.
    EXPECT_EQ(timedEventsEqual(base, changed), r.equal);
    EXPECT_EQ(timedEventsEqual(changed, base), r.equal);
  }
}

// Checks both sides of the cache rule: equal content in another order costs no layout pass, while
// a changed answer, new constants, another calendar or another zone drops the frames.
TEST_F(CanvasView, ANewListEmptiesTheCacheOnlyWhenItChangesAndGeometryAlwaysDoes) {
  make();
  canvas->setTimedEvents(week());
  settle();
  ASSERT_EQ(canvas->cachedTimedFrames().size(), 3u);
  // The range includes both ends: 0 to 3 are the four columns on screen.
  EXPECT_EQ(canvas->lastCachedVisibleRange(), (WeekCanvasView::DayRange{0, 3}));
  const int passes = canvas->layoutPasses();
  auto reordered = week();
  std::reverse(reordered.begin(), reordered.end());
  canvas->setTimedEvents(reordered);
  settle();
  EXPECT_EQ(canvas->layoutPasses(), passes);  // kept
  auto answered = week();
  answered[1].selfStatus = ZelCore::ResponseStatus::declined;
  canvas->setTimedEvents(answered);
  // Read before settle(): the setter itself must empty the cache, so no old frame can be used
  // between the change and the next layout.
  EXPECT_TRUE(canvas->cachedTimedFrames().empty());
  settle();
  EXPECT_EQ(canvas->cachedTimedFrames()[1].event.selfStatus, ZelCore::ResponseStatus::declined);  // drawn at once
  // Each change starts from a filled cache. Without the settle() and the ASSERT in the loop, the
  // second and third change would find the cache already empty and prove nothing.
  for (const auto& change : std::vector<std::function<void()>>{
           [&] { canvas->setConstants({.dayWidth = 200, .allDayHeight = 32, .hourRowHeight = 60, .dayGutter = 1}); },
           [&] { canvas->setCalendar(calendarIn("Europe/Berlin")); },
           [&] { canvas->setTimeZone(zone("Europe/Berlin")); }}) {
    settle();
    ASSERT_FALSE(canvas->cachedTimedFrames().empty());
    change();
    EXPECT_TRUE(canvas->cachedTimedFrames().empty());
    // The range has to go with the frames; if it stayed, the cache would still claim to cover days
    // for which it holds nothing.
    EXPECT_FALSE(canvas->lastCachedVisibleRange());
  }
}

// First asks the rule directly with the cache at days 0 to 3, then checks through real scrolling
// and resizing that layout passes follow it.
TEST_F(CanvasView, TheCacheIsReusedWhileTheVisibleDaysStayInsideIt) {
  make();
  canvas->setTimedEvents(week());
  settle();
  // Day 4 and day -1 fall outside the cached 0 to 3 and need a rebuild. So does the single day 2,
  // although it lies inside: being covered is necessary for reuse but not sufficient.
  struct Row {
    std::int64_t first, last;
    bool rebuild;
  } rows[] = {{0, 3, false}, {1, 3, false}, {0, 2, false}, {1, 2, false}, {0, 4, true}, {-1, 3, true}, {2, 2, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.first) + "..." + std::to_string(r.last));
    EXPECT_EQ(canvas->shouldRebuildTimedFrames(r.first, r.last), r.rebuild);
  }
  const int passes = canvas->layoutPasses();
  // The origin moves by exactly one column width, so the visible days become 1 to 4 and day 4 is
  // missing from the cache.
  scroll->setOrigin(QPointF(220, 0));  // one column to the right: past the cached last day
  settle();
  EXPECT_EQ(canvas->layoutPasses(), passes + 1);
  EXPECT_EQ(canvas->lastCachedVisibleRange(), (WeekCanvasView::DayRange{1, 4}));
  // Three columns from day 1 are days 1 to 3, within the cached 1 to 4, so the pass count must
  // stay where the scroll left it.
  canvas->resize(3 * 220, static_cast<int>(viewportHeight));  // one column fewer, inside the cache
  settle();
  EXPECT_EQ(canvas->layoutPasses(), passes + 1);
}

// Counts how many boxes are painted anew after each change. The rows run in order on one canvas
// and build on each other: the selection and the hover are still there when the appearance
// changes, and the two "boxes kept" rows depend on both appearances having been painted before.
TEST_F(CanvasView, EachBoxIsPaintedOnceAndAfreshOnlyWhenItsItemSizeOrLookChanges) {
  make();
  canvas->setTimedEvents(week());
  // Shows content heights 300 to 900, which takes in the three boxes between 572 and 812. A box
  // out of view would not be painted and the counts of 3 would fail.
  scroll->setOrigin(QPointF(0, 300));
  settle();
  // Grabbing the widget forces a full paint at once; the resulting picture is not needed, only the
  // counter.
  const auto paintNow = [&] { (void)canvas->grab(); };
  paintNow();
  const int first = canvas->boxRenders();
  EXPECT_EQ(first, 3);
  struct Row {
    const char* name;
    std::function<void()> change;
    int fresh;
  } rows[] = {
      {"a repaint", [] {}, 0},
      {"a scroll", [&] { scroll->setOrigin(QPointF(10, 320)); }, 0},
      {"the same items again", [&] { canvas->setTimedEvents(week()); }, 0},
      {"one retitled item", [&] {
         auto items = week();
         items[1].title = "Retro";
         canvas->setTimedEvents(items);
       }, 1},
      {"a selection", [&] { canvas->setSelectedEventIds({idNumber(1)}); }, 1},
      {"a hover", [&] { hover(point(2, 12, 30)); }, 1},
      {"the dark appearance", [&] { Theme::setAppearance(*window, ZelCore::Appearance::dark); }, 3},
      {"back to light, its boxes kept", [&] { Theme::setAppearance(*window, ZelCore::Appearance::light); }, 0},
      {"dark again, its boxes kept", [&] { Theme::setAppearance(*window, ZelCore::Appearance::dark); }, 0},
      {"another zone", [&] { canvas->setTimeZone(zone("Europe/Berlin")); }, 3},
      {"wider columns", [&] { canvas->setConstants({.dayWidth = 240, .allDayHeight = 32, .hourRowHeight = 60, .dayGutter = 1}); }, 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Only the difference counts, because the counter runs on over all rows.
    const int before = canvas->boxRenders();
    r.change();
    settle();
    paintNow();
    EXPECT_EQ(canvas->boxRenders() - before, r.fresh);
  }
}

// The start-up probe waits for "plannerEventsDrawn": a scheduled task's box, or an event's outside
// the painted columns, is not the week's events on screen.
TEST_F(CanvasView, TheGridTellsItDrewEventsOnlyOnceAnEventsBoxIsPainted) {
  Platform::Shared<bool> drawn(SharedKeys::plannerEventsDrawn);
  // Shared state can hold a value from earlier, so it is cleared before the canvas exists. The
  // loop does not clear it again, which is why the one row that expects true has to come last.
  drawn.set(false);
  make();
  scroll->setOrigin(QPointF(0, 300));
  auto task = item(1, "Write report", 0, 10, 0, 11, 0);
  task.isTask = true;
  task.taskId = "task-1";
  auto later = item(2, "Offsite", 10, 10, 0, 11, 0);  // day 10: outside the four columns shown
  auto standup = item(3, "Standup", 1, 10, 0, 10, 30);
  struct Row {
    const char* name;
    std::vector<CalendarEvent> items;
    bool told;
  } rows[] = {
      {"a task alone", {task}, false},
      {"a task and an event not in view", {task, later}, false},
      {"an event in view", {task, later, standup}, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    canvas->setTimedEvents(r.items);
    settle();
    (void)canvas->grab();
    // Proves that the task's box really was painted, so a false flag in the first two rows is not
    // just the result of an empty grid.
    EXPECT_GT(canvas->boxRenders(), 0);
    EXPECT_EQ(drawn.value(), r.told);
  }
}

// Compares whole pictures. The first grab fills the box cache, the second draws from it, and the
// third paints anew after the cache is cleared; all three must match pixel for pixel.
TEST_F(CanvasView, ABoxDrawnFromTheCacheLooksAsWhenItWasFirstPainted) {
  make();
  canvas->setTimedEvents(week());
  scroll->setOrigin(QPointF(0, 300));
  settle();
  const QImage fresh = canvas->grab().toImage();
  const QImage cached = canvas->grab().toImage();
  canvas->clearBoxCache();
  const QImage again = canvas->grab().toImage();
  EXPECT_EQ(cached, fresh);
  EXPECT_EQ(again, fresh);
  // Boxes painted over again in the pixels they had (a hover that comes and goes, an appearance
  // and back) and boxes kept for the other appearance look as when first painted.
  const QImage freshDark = [&] {
    // The dark reference is painted with an empty cache, and the cache is cleared again after the
    // return to light. The comparisons below therefore start without boxes kept from here.
    Theme::setAppearance(*window, ZelCore::Appearance::dark);
    canvas->clearBoxCache();
    const QImage image = canvas->grab().toImage();
    Theme::setAppearance(*window, ZelCore::Appearance::light);
    canvas->clearBoxCache();
    return image;
  }();
  (void)canvas->grab();
  hover(point(1, 10, 30));
  (void)canvas->grab();
  // Day 3 has no item, so this ends the hover and "Review" must return to its plain look.
  hover(point(3, 23, 30));
  EXPECT_EQ(canvas->grab().toImage(), fresh) << "after a hover came and went";
  Theme::setAppearance(*window, ZelCore::Appearance::dark);
  EXPECT_EQ(canvas->grab().toImage(), freshDark) << "dark";
  Theme::setAppearance(*window, ZelCore::Appearance::light);
  EXPECT_EQ(canvas->grab().toImage(), fresh) << "light again";
  // The hover starts in light and ends in dark, so the highlighted box is painted in both
  // appearances. Neither may leave the highlight behind in a kept box.
  hover(point(1, 10, 30));
  Theme::setAppearance(*window, ZelCore::Appearance::dark);
  (void)canvas->grab();
  hover(point(3, 23, 30));
  EXPECT_EQ(canvas->grab().toImage(), freshDark) << "dark after a hover in both appearances";
  EXPECT_NE(fresh.pixel(point(1, 10, 30).toPoint()), fresh.pixel(point(1, 14, 30).toPoint()));  // a box is there
}

// At 10:00:30 the next whole minute is only 30 s away, so the first tick waits for the one after:
// 30 + 60 = 90 s. At half a second past ten the expected wait is 60 s, as if the fraction were not
// there.
TEST_F(CanvasView, TheNowLineMovesAtTheNextWholeMinuteAtLeastAMinuteAwayThenEveryMinute) {
  struct Row {
    const char* name;
    double secondsPastTen;
    int firstTickMs;
  } rows[] = {{"at 10:00:30", 30, 90'000}, {"at 10:00:00.5", 0.5, 60'000}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    now = wallTime(cal, 2025, 6, 11, 10).addingTimeInterval(r.secondsPastTen);
    // Each row makes its canvas after setting the time, since the first wait depends on it; the
    // tick count then starts at 0 again.
    make();
    // Stopping one millisecond short and then adding it pins the tick to the exact delay, neither
    // early nor late.
    advance(std::chrono::milliseconds(r.firstTickMs - 1));
    EXPECT_EQ(canvas->nowLineTicks(), 0);
    advance(std::chrono::milliseconds(1));
    EXPECT_EQ(canvas->nowLineTicks(), 1);
    advance(std::chrono::seconds(60));
    EXPECT_EQ(canvas->nowLineTicks(), 2);
    canvas->hide();  // leaving the screen stops it
    advance(std::chrono::seconds(120));
    EXPECT_EQ(canvas->nowLineTicks(), 2);
  }
}

// Follows one pointer through the life of the card: the delay, its place beside the box, the edges
// of the window, and selection. Day 3 gets an item of its own because the last column leaves no
// room on the right.
TEST_F(CanvasView, TheHoverCardShowsAfterHalfASecondOnOneItemBesideItAndNeverForASelectedOne) {
  make();
  auto items = week();
  items.push_back(item(4, "Planning", 3, 11, 0, 12, 0));
  canvas->setTimedEvents(items);
  scroll->setOrigin(QPointF(0, 300));
  settle();
  // 0.4 s on one item, then another: the first never shows; the second 0.5 s after entering it.
  hover(point(1, 10, 30));
  advance(std::chrono::milliseconds(400));
  hover(point(2, 12, 30));
  EXPECT_EQ(canvas->hoveredEventId(), idNumber(3));
  // Now 899 ms have passed since the first item was entered but only 499 since the second. A delay
  // that was not started again on the change of item would already have shown a card.
  advance(std::chrono::milliseconds(499));
  EXPECT_EQ(canvas->hoverCard(), nullptr);
  advance(std::chrono::milliseconds(1));
  QWidget* card = canvas->hoverCard();
  ASSERT_NE(card, nullptr);
  harness().settle();
  // Right of the box (x 442 ... 652), centred on the pointer's height.
  EXPECT_EQ(card->x(), 652 + 8);
  EXPECT_NEAR(card->geometry().center().y(), point(2, 12, 30).y(), 1);
  // Moving within the item keeps the card where it is.
  const QRect shown = card->geometry();
  // Ten minutes lower is 10 pixels down, still inside "Lunch"; a card that followed the pointer
  // would move with it.
  hover(point(2, 12, 40));
  EXPECT_EQ(canvas->hoverCard(), card);
  EXPECT_EQ(card->geometry(), shown);

  // Near the window's right edge the card goes left of the box.
  hover(point(3, 11, 30));
  advance(std::chrono::milliseconds(500));
  ASSERT_NE(canvas->hoverCard(), nullptr);
  // Column 3 starts at 660 and its box at 662. On the right the card would begin at 872 + 8 = 880,
  // the window's very edge. QRect::right() is the last pixel inside, hence the + 1.
  EXPECT_EQ(canvas->hoverCard()->geometry().right() + 1, 662 - 8);

  // Near the bottom the card rests on the window's bottom edge, near the top on its top edge.
  const auto cardAt = [&](double originY, QPointF local) {
    // Ending the previous hover first makes every call wait its own full half second.
    leave();
    scroll->setOrigin(QPointF(0, originY));
    hover(local);
    advance(std::chrono::milliseconds(500));
    return canvas->hoverCard() ? canvas->hoverCard()->geometry() : QRect();
  };
  // Origin 132 plus pointer height 590 is 722 in the content, and (722 - 32) / 60 = 11.5, so the
  // pointer is on "Planning" at 11:30. The next call gives 585, about 9:13, inside "Standup".
  EXPECT_EQ(cardAt(132, QPointF(3 * 220 + 100, 590)).bottom() + 1, static_cast<int>(viewportHeight));
  EXPECT_EQ(cardAt(580, QPointF(100, 5)).top(), 0);
  leave();
  scroll->setOrigin(QPointF(0, 300));

  // Selecting the hovered item hides its card; a selected item shows none.
  hover(point(3, 11, 30));
  advance(std::chrono::milliseconds(500));
  ASSERT_NE(canvas->hoverCard(), nullptr);
  canvas->setSelectedEventIds({idNumber(4)});
  EXPECT_EQ(canvas->hoverCard(), nullptr);
  // The hover is forgotten as well, not just the card hidden, so no running delay can bring the
  // card back.
  EXPECT_FALSE(canvas->hoveredEventId());
  hover(point(3, 11, 12));
  advance(std::chrono::milliseconds(600));
  EXPECT_EQ(canvas->hoverCard(), nullptr);
}

// Two ways to lose the card without moving the pointer off the item: the window becomes inactive,
// or the mouse button goes down on it.
TEST_F(CanvasView, LeavingTheWindowOrPressingClosesTheCardAndForgetsTheHover) {
  make();
  canvas->setTimedEvents(week());
  settle();
  hover(point(1, 10, 30));
  advance(std::chrono::milliseconds(500));
  ASSERT_NE(canvas->hoverCard(), nullptr);
  QEvent deactivate(QEvent::WindowDeactivate);
  QApplication::sendEvent(window.get(), &deactivate);
  settle();
  EXPECT_EQ(canvas->hoverCard(), nullptr);
  EXPECT_FALSE(canvas->hoveredEventId());

  harness().show(*window, window->size());
  hover(point(1, 10, 30));
  advance(std::chrono::milliseconds(500));
  ASSERT_NE(canvas->hoverCard(), nullptr);
  press(point(1, 10, 30));
  release(point(1, 10, 30));
  EXPECT_EQ(canvas->hoverCard(), nullptr);
}

// Fixture for drops of tasks, from a drag started inside this program or from events built by hand
// as for another program.
struct CanvasDrops : CanvasStage {
  UI::Testing::DragDriver driver;
  // The shared list of dragged rows. Tests set it apart from the pasteboard's text, so a result
  // shows which of the two the canvas used.
  Platform::Shared<std::vector<std::string>> dragged{SharedKeys::draggedTasks};

  // Starts a drag of this program with the given text as its task id and offers both move and
  // copy. The ASSERT ends only this helper; the calling test goes on.
  void beginTaskDrag(const std::string& onPasteboard) {
    UI::DragItem item;
    item.representations = {{std::string(UI::Pasteboard::taskId), QByteArray::fromStdString(onPasteboard)}};
    item.actions = Qt::MoveAction | Qt::CopyAction;
    UI::beginDrag({.source = canvas, .item = std::move(item)}, [](const UI::DragOutcome&) {});
    harness().flush();
    ASSERT_TRUE(driver.active());
  }
  // A drag from another program: plain text, delivered as the window system would.
  void foreignDrop(const QString& text, QPointF at, bool drop = true) {
    // The events keep only a pointer to this data. It may live on the stack because sendEvent
    // returns after the canvas has handled each one.
    QMimeData data;
    data.setData(UI::Pasteboard::mimeFormat(UI::Pasteboard::plainText), text.toUtf8());
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    if (drop) {
      QDropEvent dropEvent(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(canvas, &dropEvent);
    } else {
      QDragLeaveEvent leave;
      QApplication::sendEvent(canvas, &leave);
    }
  }
};

// Checks time, end and column of a drop. 10:08 and 10:53 are each 8 minutes into a quarter of an
// hour, just past its middle, so they go up to 10:15 and 11:00; over the band the time is
// midnight. The end is always one hour later.
TEST_F(CanvasDrops, ADroppedTaskGetsAnHourFromTheRoundedTimeUnderThePointer) {
  make(ZelCore::Appearance::light, {}, columns * 220, 900);
  struct Row {
    const char* name;
    QPointF at;
    const char* expected;
  } rows[] = {
      {"10:08 in the third column", point(2, 10, 8), "drop task-1 d2 10:15 - d2 11:15"},
      {"10:53", point(2, 10, 53), "drop task-1 d2 11:00 - d2 12:00"},
      {"over the band", QPointF(2 * 220 + 10, 10), "drop task-1 d2 00:00 - d2 01:00"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The rows share one delegate, so an earlier row's call would otherwise be compared again.
    delegate->calls.clear();
    dragged.set({"task-1"});
    beginTaskDrag("task-1");
    driver.moveTo(*canvas, r.at);
    ASSERT_TRUE(canvas->externalDragOverlay());
    // The drag offers move and copy, and the canvas has to choose copy.
    EXPECT_EQ(driver.proposedAction(), Qt::CopyAction);
    EXPECT_EQ(Platform::Shared(SharedKeys::taskDropTarget).value(), TaskDropTarget{TaskDropTarget::Unknown{}});
    driver.drop();
    // The preview must be gone as soon as the drop returns. The delegate's call is read only after
    // settle(), so it may come later.
    EXPECT_FALSE(canvas->externalDragOverlay());
    settle();
    EXPECT_EQ(delegate->calls, Calls{r.expected});
  }
}

TEST_F(CanvasDrops, TheTaskIsTheFirstDraggedRowOfThisProgramElseTheDragsOwnText) {
  make();
  // Several rows of this program: only the first is placed, whatever the pasteboard says.
  dragged.set({"first", "second"});
  // The pasteboard names a third id, "other", so using the wrong source would show in the result.
  beginTaskDrag("other");
  driver.moveTo(*canvas, point(1, 9, 0));
  driver.drop();
  settle();
  EXPECT_EQ(delegate->calls, Calls{"drop first d1 09:00 - d1 10:00"});

  // A drag from elsewhere with a stale list left behind: its own text, never the stale row.
  delegate->calls.clear();
  dragged.set({"stale"});
  // This drag carries plain text only and was not started here, so the list left in shared state
  // must not count.
  foreignDrop("foreign-id", point(1, 9, 0));
  settle();
  EXPECT_EQ(delegate->calls, Calls{"drop foreign-id d1 09:00 - d1 10:00"});
}

// The preview made on entering is what permits a drop. After the leave it is gone, and a drop sent
// alone must not reach the delegate.
TEST_F(CanvasDrops, LeavingRemovesThePreviewAndADropWithoutOneIsRefused) {
  make();
  foreignDrop("foreign-id", point(1, 9, 0), false);
  EXPECT_FALSE(canvas->externalDragOverlay());
  QMimeData data;
  data.setData(UI::Pasteboard::mimeFormat(UI::Pasteboard::plainText), "late");
  QDropEvent drop(point(1, 9, 0), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(canvas, &drop);
  settle();
  EXPECT_TRUE(delegate->calls.empty());
  // Without a delegate a drop is taken and its preview cleared.
  canvas->setInteractionDelegate({});
  foreignDrop("foreign-id", point(1, 9, 0));
  EXPECT_FALSE(canvas->externalDragOverlay());
}

}  // namespace
}  // namespace Vorna::Testing

namespace Vorna::Testing {
namespace {

// Checks both directions between the scroll model and the bar: a new origin updates the bar's
// value, and a new value moves the origin, each without a settle() in between.
TEST_F(CanvasView, TheThinBarOverTheRightEdgeFollowsAndMovesTheVerticalScroll) {
  make();
  auto* bar = canvas->findChild<Platform::UI::OverlayScrollBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->geometry().right(), canvas->width() - 1);
  scroll->setOrigin(QPointF(0, 400));
  EXPECT_TRUE(bar->isShowing());  // shown while the grid scrolls
  auto* model = canvas->findChild<QScrollBar*>();
  ASSERT_NE(model, nullptr);
  EXPECT_FALSE(model->isVisible());
  EXPECT_EQ(model->value(), 400);
  // The content is 32 + 24 * 60 = 1472 high and the viewport 600, which leaves 872 to scroll.
  EXPECT_EQ(model->maximum(), 1472 - 600);
  model->setValue(100);  // what dragging the thumb does
  EXPECT_EQ(scroll->origin(), QPointF(0, 100));
}

}  // namespace
}  // namespace Vorna::Testing

namespace Vorna::Testing {
namespace {

// Reads the canvas as a screen reader would. "Review" is on day 1, Tuesday 10 June; the item on
// day 9 is outside the columns shown, so looking it up must throw. Performing "Select" has to
// reach the delegate like any other selection.
TEST_F(CanvasView, TheGridListsItsVisibleBoxesAsAccessibleElementsThatSelect) {
  make();
  auto items = week();
  items.push_back(item(9, "Far away", 9, 10, 0, 11, 0));  // not shown
  canvas->setTimedEvents(items);
  scroll->setOrigin(QPointF(0, 200));
  settle();
  EXPECT_EQ(canvas->accessibleName(), "Calendar grid");
  const auto element = Platform::UI::Testing::accessibleElement(*window, "Review");
  EXPECT_EQ(element.value, "Tue, Jun 10, 10:00 – 11:00");
  EXPECT_EQ(element.actions, QStringList{"Select"});
  EXPECT_THROW(Platform::UI::Testing::accessibleElement(*window, "Far away"), std::exception);
  Platform::UI::Testing::performAccessibleAction(*window, "Review", "Select");
  EXPECT_EQ(delegate->calls, Calls{"select Review"});
}

}  // namespace
}  // namespace Vorna::Testing
