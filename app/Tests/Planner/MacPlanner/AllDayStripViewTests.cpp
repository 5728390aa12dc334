/*
 * Drives the strip of all-day bars above the week grid and checks its layout, mouse, keyboard,
 * menu and accessibility behaviour. The fixture puts a strip of 3650 day columns in its scroll
 * view and attaches a delegate that writes each request down as a short string, so a test can
 * compare whole sequences of outcomes. `show()` gives the strip its events, lays out days 0 to 6
 * and then sizes the window from the result. After that, input helpers send events to the strip,
 * and the checks read the recorded calls, the bar frames or the drag state. Frames are in content
 * coordinates, while input is in the strip's own, and the two agree just while the strip is not
 * scrolled sideways.
 */
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>

#include <string>
#include <vector>

#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Planner/MacPlanner/AllDayLayout.hpp"
#include "app/Sources/Planner/MacPlanner/AllDayStripScrollView.hpp"
#include "app/Sources/Planner/MacPlanner/AllDayStripView.hpp"
#include "app/Sources/Planner/MacPlanner/AllDayStripViewDelegate.hpp"
#include "app/Tests/Planner/MacPlanner/WeekGridTestSupport.hpp"
#include "platform/UI/ContextMenu.hpp"

namespace Vorna::Testing {
namespace {

using Platform::UUID;

// The number goes into the last byte, the same one `RecordingStripDelegate::text` reads back, so
// item 1 appears as "1" in the recorded calls.
UUID idOf(std::uint8_t n) {
  UUID::Bytes b{};
  b[15] = n;
  return UUID(b);
}

// Turns each callback into one line of text in the order it arrives. A trailing " +" stands for a
// true flag, as when shift is held: "highlight 1 +".
struct RecordingStripDelegate final : AllDayStripViewDelegate {
  std::vector<std::string> calls;
  std::set<UUID> locked;
  static std::string text(const UUID& id) { return std::to_string(id.bytes()[15]); }
  // Answers from `locked` and records nothing, so the strip may ask as often as it likes without
  // disturbing the expected calls.
  bool canModifyEvent(const UUID& id) override { return !locked.contains(id); }
  void allDayStripDidSelect(const UUID& id, bool a) override { calls.push_back("select " + text(id) + (a ? " +" : "")); }
  void allDayStripDidHighlight(const UUID& id, bool a) override { calls.push_back("highlight " + text(id) + (a ? " +" : "")); }
  void allDayStripDidSelectDay(std::int64_t d, bool a) override { calls.push_back("day " + std::to_string(d) + (a ? " +" : "")); }
  void allDayStripDidMove(const UUID& id, std::int64_t by) override { calls.push_back("move " + text(id) + " " + std::to_string(by)); }
  void allDayStripDidResizeLeft(const UUID& id, std::int64_t by) override {
    calls.push_back("left " + text(id) + " " + std::to_string(by));
  }
  void allDayStripDidResizeRight(const UUID& id, std::int64_t by) override {
    calls.push_back("right " + text(id) + " " + std::to_string(by));
  }
  void allDayStripDidRequestNewEvent(std::int64_t d) override { calls.push_back("new " + std::to_string(d)); }
  void allDayStripDidRequestEdit(const UUID& id) override { calls.push_back("edit " + text(id)); }
  void allDayStripDidRequestDelete(const UUID& id) override { calls.push_back("delete " + text(id)); }
  void allDayStripDidRequestCopy() override { calls.push_back("copy"); }
  void allDayStripDidRequestPaste() override { calls.push_back("paste"); }
  void allDayStripDidRequestDeleteSelection() override { calls.push_back("delete selection"); }
};

// Adds a strip, its host and a recording delegate to the week grid fixture, whose calendar, base
// date and scroll state they use.
class AllDayStripTest : public WeekGridTest {
 protected:
  AllDayStripTest() {
    // The content is as wide as the strip's 3650 columns of 220 points, and the viewport shows
    // seven of them.
    scroll.setContentSize({3650 * 220.0, 1472});
    scroll.setViewportSize({7 * 220.0, 900});
    auto made = std::make_unique<AllDayStripView>(calendar, calendar.timeZone(), Platform::Locale("en_GB"), baseDate,
                                                  CalendarGeometryConstants{}, 3650, scroll);
    // The host takes over the strip; `strip` is just a plain pointer to it and is valid as long as
    // `host` lives.
    host = std::make_unique<AllDayStripScrollView>(std::move(made));
    strip = &host->stripView();
    strip->setDelegate(&delegate);
  }
  // Runs while `host` still holds a live strip, since members are destroyed after this body.
  // Detaching here means that nothing the strip does while being torn down is recorded.
  ~AllDayStripTest() override { strip->setDelegate(nullptr); }

  // Days first … afterLast − 1 from the base date, ending at the midnight of afterLast.
  AllDayEvent item(std::uint8_t id, std::string title, int first, int afterLast, const char* hex = "3E95FF") const {
    return {.id = idOf(id),
            .title = std::move(title),
            .start = *calendar.dateByAdding(Platform::Calendar::Component::day, first, baseDate),
            .end = *calendar.dateByAdding(Platform::Calendar::Component::day, afterLast, baseDate),
            .color = ZelCore::Color::fromPlatformHex(hex)};
  }
  // The order matters: the height depends on how many rows the layout produced, so `layoutRows`
  // has to come before `requiredHeight()`. The range includes both ends, so 0 to 6 is a week.
  void show(std::vector<AllDayEvent> events) {
    strip->setAllDayEvents(std::move(events));
    strip->layoutRows(0, 6);
    host->resize(7 * 220, static_cast<int>(strip->requiredHeight()));
    harness().show(*host, host->size());
  }
  // The centre of the bar of an item, in the strip.
  QPointF centreOf(std::uint8_t id) const {
    for (const auto& f : strip->visibleFrames()) {
      // Frames do not move when the strip scrolls, so the horizontal origin is taken off to get a
      // point for a mouse event. With an origin of 220, a bar centred at 550 is pressed at 330.
      if (f.segment.eventId == idOf(id)) return f.frame.center() - QPointF(scroll.origin().x(), 0);
    }
    ADD_FAILURE() << "no bar";
    return {};
  }
  // Unlike `centreOf`, this keeps content coordinates. The reference is meant to be read before
  // the next layout; tests that go on working with a frame copy it. It throws when there is no
  // such bar, as there is nothing to refer to.
  const AllDayStripView::SegmentFrameCache& frameOf(std::uint8_t id) const {
    for (const auto& f : strip->visibleFrames()) {
      if (f.segment.eventId == idOf(id)) return f;
    }
    throw std::runtime_error("no bar");
  }
  void key(int k, Qt::KeyboardModifiers m = {}, const QString& text = {}) {
    QKeyEvent e(QEvent::KeyPress, k, m, text);
    // Qt creates key events as accepted. Clearing the flag first means that finding it set
    // afterwards shows that a handler took the key.
    e.setAccepted(false);
    QCoreApplication::sendEvent(strip, &e);
    lastKeyAccepted = e.isAccepted();
  }
  // Returns the menu the click opened, or null when the strip has no context menu object to ask.
  QMenu* rightClick(QPointF at) {
    QContextMenuEvent e(QContextMenuEvent::Mouse, at.toPoint(), strip->mapToGlobal(at.toPoint()));
    QCoreApplication::sendEvent(strip, &e);
    auto* menu = strip->findChild<Platform::UI::ContextMenu*>();
    return menu != nullptr ? menu->openMenu() : nullptr;
  }
  static QStringList titles(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) out << a->text();
    return out;
  }

  RecordingStripDelegate delegate;
  std::unique_ptr<AllDayStripScrollView> host;
  AllDayStripView* strip = nullptr;
  bool lastKeyAccepted = false;
};

// Each row takes 24 points and the strip adds 8: one row gives 32, two give 56. A bar keeps 2
// points free on each side and 4 above, so two days from day 1 start at 222 and are 440 − 4 = 436
// wide, and the second row starts at 4 + 24 = 28.
TEST_F(AllDayStripTest, HeightFollowsTheRowsAndBarsKeepTheirMargins) {
  EXPECT_EQ(strip->requiredHeight(), 20);
  show({item(1, "Offsite", 1, 3)});
  EXPECT_EQ(strip->requiredHeight(), 32);
  EXPECT_EQ(frameOf(1).frame, QRectF(222, 4, 436, 20));
  show({item(1, "Offsite", 1, 3), item(2, "Holiday", 2, 3)});
  EXPECT_EQ(strip->requiredHeight(), 56);
  EXPECT_EQ(frameOf(2).frame, QRectF(442, 28, 216, 20));
  EXPECT_EQ(strip->contentSize(), QSizeF(3650 * 220, 56));
  // The new row height reaches the frames without another `layoutRows` call: the second row starts
  // at 4 + 30 = 34, and its bar is 30 − 4 = 26 high.
  strip->setAllDayRowHeight(30);
  EXPECT_EQ(frameOf(2).frame, QRectF(442, 34, 216, 26));
  // Two rows of 30 need 68 points, less than the minimum, so the minimum wins.
  strip->setMinimumAllDayHeight(80);
  EXPECT_EQ(strip->requiredHeight(), 80);
}

// The pass counter shows when a layout really ran, and the version shows when the inputs changed.
// Asking again for the same range must cost nothing, while a new locale or a new range costs one
// pass.
TEST_F(AllDayStripTest, LayoutRunsOnlyWhenItsRangeOrItsInputsChanged) {
  show({item(1, "Offsite", 1, 3)});
  const auto passes = strip->layoutPassCount();
  strip->layoutRows(0, 6);
  EXPECT_EQ(strip->layoutPassCount(), passes);
  strip->setLocale(Platform::Locale("de_DE"));
  strip->layoutRows(0, 6);
  EXPECT_EQ(strip->layoutPassCount(), passes + 1);
  strip->layoutRows(1, 7);
  EXPECT_EQ(strip->layoutPassCount(), passes + 2);

  const auto version = strip->layoutVersion();
  strip->setAllDayEvents({item(1, "Offsite", 1, 3)});  // equal: nothing
  EXPECT_EQ(strip->layoutVersion(), version);
  // An equal list also keeps the day span already worked out for the item; the longer item below
  // empties that cache until the next layout.
  EXPECT_EQ(strip->cachedDaySpanCount(), 1U);
  strip->setAllDayEvents({item(1, "Offsite", 1, 4)});
  EXPECT_EQ(strip->cachedDaySpanCount(), 0U);
  EXPECT_GT(strip->layoutVersion(), version);
  strip->layoutRows(1, 7);
  // The end index is the day after the last one: an item on days 1 to 3 ends at 4.
  EXPECT_EQ(frameOf(1).segment.visibleEndIndex, 4);
  strip->setConstants({.dayWidth = 100});
  strip->layoutRows(1, 7);
  // The frame counts from column 0, not from the start of the range: 1 × 100 + 2.
  EXPECT_EQ(frameOf(1).frame.left(), 102);
}

TEST_F(AllDayStripTest, OnlyItemsOfTheRangeAndItsPaddingArePacked) {
  // Column 0 is the first there is: the padding never reaches before it.
  show({item(1, "Far", 20, 22), item(2, "Near", 8, 9), item(3, "In", 3, 4)});
  // `visibleFrames()` holds just the bars that touch the range asked for, so day 8 shows up only
  // once the range moves on to 7 to 13.
  strip->layoutRows(0, 6);
  ASSERT_EQ(strip->visibleFrames().size(), 1U);
  EXPECT_EQ(strip->visibleFrames()[0].segment.eventId, idOf(3));
  strip->layoutRows(7, 13);
  ASSERT_EQ(strip->visibleFrames().size(), 1U);
  EXPECT_EQ(strip->visibleFrames()[0].segment.eventId, idOf(2));
}

// Items far from the range are passed over by date before any day index is worked out; every
// item that reaches the range, its first or last day at the edge or across it, is still packed.
TEST_F(AllDayStripTest, ItemsAtTheEdgesOfTheRangePackAsTheWholeListWould) {
  std::vector<AllDayEvent> events;
  std::uint8_t id = 1;
  // The starts and lengths put items just outside, just touching and inside days 1000 to 1006.
  // Nine days from 991 end at the midnight that starts day 1000 and stay out, while the same
  // length from 992 covers day 1000 and must be packed. The 58 items keep the one-byte ids
  // distinct.
  for (int first = 990; first <= 1008; ++first) {
    for (const int days : {1, 2, 9}) events.push_back(item(id++, "Edge", first, first + days));
  }
  events.push_back(item(id++, "Across", 900, 1100));
  show(events);
  strip->layoutRows(1000, 1006);
  // `packRows` excludes its end where `layoutRows` includes it, hence 1007 for the same seven
  // days.
  const auto whole = AllDayLayout::packRows(events, baseDate, 1000, 1007, calendar);
  EXPECT_EQ(strip->cachedRows(), whole);
  // Two empty results would also be equal, so this makes sure that the comparison had something to
  // compare.
  EXPECT_FALSE(whole.empty());
}

// A drag starts at 8 points of sideways movement, and its distance is rounded to whole days of 220
// points: −330 is −1.5 widths and gives −2. Resizing stops while one day is left. On days 3 to 5,
// pulling the left edge by 900 would be 4 days but stops at 2, and the right edge stops at −2.
TEST_F(AllDayStripTest, PressesAndDragsReportTheirOutcome) {
  struct Row {
    const char* name;
    // Each offset counts from the press, not from the move before it, so {300, 0} followed by {0,
    // 0} ends where it began.
    std::vector<QPointF> moves;  // offsets from the press, button held
    Qt::KeyboardModifiers modifiers;
    int pressAtEdge;             // −1 the left edge zone, 1 the right one, 0 the middle
    std::vector<std::string> expected;
  };
  const std::vector<Row> rows{
      {"a click selects only", {}, {}, 0, {"select 1"}},
      {"vertical moves start nothing", {{0, 30}, {0, -10}}, {}, 0, {"select 1"}},
      {"7.9 points stay pending", {{7.9, 0}}, {}, 0, {"select 1"}},
      {"8 points start a drag of 0 days", {{8, 0}}, {}, 0, {"select 1", "move 1 0"}},
      {"1.5 widths left is −2", {{-100, 0}, {-330, 0}}, {}, 0, {"select 1", "move 1 -2"}},
      {"away and back is 0", {{300, 0}, {0, 0}}, {}, 0, {"select 1", "move 1 0"}},
      {"the left edge stops a day before the end", {{900, 0}}, {}, -1, {"select 1", "left 1 2"}},
      {"the right edge", {{230, 0}}, {}, 1, {"select 1", "right 1 1"}},
      {"the right edge keeps a day", {{-900, 0}}, {}, 1, {"select 1", "right 1 -2"}},
      {"shift highlights and arms nothing", {{300, 0}}, Qt::ShiftModifier, 0, {"highlight 1 +"}},
      {"ctrl highlights too", {{300, 0}}, Qt::ControlModifier, 0, {"highlight 1 +"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    delegate.calls.clear();
    show({item(1, "Offsite", 3, 6)});  // days 3 to 5
    const QRectF f = frameOf(1).frame;
    // Three points inside the bar's end falls in the zone that resizes instead of moving.
    const QPointF at = row.pressAtEdge < 0 ? QPointF(f.left() + 3, f.center().y())
                       : row.pressAtEdge > 0 ? QPointF(f.right() - 3, f.center().y())
                                            : f.center();
    press(*strip, at, row.modifiers);
    for (const QPointF& by : row.moves) moveHeld(*strip, at + by);
    // The button comes up where the last move ended, or at the press point when there was none, so
    // the release adds no distance of its own.
    release(*strip, at + (row.moves.empty() ? QPointF() : row.moves.back()));
    EXPECT_EQ(delegate.calls, row.expected);
    // Whatever the outcome, neither a running nor a pending drag may be left for the next press.
    EXPECT_FALSE(strip->dragState() || strip->pendingDragState());
  }
}

// A press first creates a pending drag, which turns into a real one once the pointer has gone far
// enough. 450 points are about 2.05 columns, so days 3 up to 6 are previewed as 5 up to 8. After
// Escape, the release must not report a move.
TEST_F(AllDayStripTest, ADragPreviewsItsDaysAndEscapeGivesItUp) {
  show({item(1, "Offsite", 3, 6)});
  const QPointF at = centreOf(1);
  press(*strip, at);
  moveHeld(*strip, at + QPointF(7.9, 0));
  ASSERT_TRUE(strip->pendingDragState());
  EXPECT_FALSE(strip->dragState());
  moveHeld(*strip, at + QPointF(450, 0));
  ASSERT_TRUE(strip->dragState());
  EXPECT_EQ(strip->dragState()->proposedStartIndex, 5);
  EXPECT_EQ(strip->dragState()->proposedEndIndex, 8);
  key(Qt::Key_Escape);
  EXPECT_TRUE(lastKeyAccepted);
  EXPECT_FALSE(strip->dragState());
  release(*strip, at + QPointF(450, 0));
  EXPECT_EQ(delegate.calls, std::vector<std::string>{"select 1"});
  key(Qt::Key_Escape);
  EXPECT_FALSE(lastKeyAccepted);  // nothing to give up: it passes on
}

TEST_F(AllDayStripTest, EmptySpaceReadOnlyBarsAndLockedBarsAndTheCursor) {
  // A bar that is not interactive lets presses through to the day beneath it, so pressing it on
  // day 0 reports "day 0".
  AllDayEvent busy = item(2, "Busy", 0, 1);
  busy.isInteractive = false;
  delegate.locked = {idOf(3)};
  // No two of these items share a day, so all the bars lie in the first row, and y = 10 hits each
  // of them.
  show({busy, item(3, "Locked", 4, 6), item(1, "Offsite", 2, 3)});
  struct Row {
    const char* name;
    QPointF at;
    Qt::KeyboardModifiers modifiers;
    std::string expected;
  };
  scroll.setOrigin({0, 0});
  for (const Row& row : std::vector<Row>{{"read-only bar is empty space", centreOf(2), {}, "day 0"},
                                         {"empty space", {3 * 220 + 50, 10}, {}, "day 3"},
                                         {"shift on empty space", {6 * 220 + 50, 10}, Qt::ShiftModifier, "day 6 +"}}) {
    SCOPED_TRACE(row.name);
    delegate.calls.clear();
    press(*strip, row.at, row.modifiers);
    release(*strip, row.at);
    EXPECT_EQ(delegate.calls, std::vector<std::string>{row.expected});
  }
  // Positions beyond either end are clamped to the first or the last of the 3650 columns, so a
  // press never yields a day that does not exist.
  EXPECT_EQ(strip->dayIndexAt(-30), 0);
  EXPECT_EQ(strip->dayIndexAt(3650 * 220.0 + 5), 3649);

  const QRectF locked = frameOf(3).frame;
  const QRectF offsite = frameOf(1).frame;
  struct CursorRow {
    const char* name;
    QPointF at;
    Qt::CursorShape shape;
  };
  for (const CursorRow& row : std::vector<CursorRow>{{"over a bar", offsite.center(), Qt::PointingHandCursor},
                                                     {"at its left edge", {offsite.left() + 2, 10}, Qt::SizeHorCursor},
                                                     {"at its right edge", {offsite.right() - 2, 10}, Qt::SizeHorCursor},
                                                     {"a locked bar's edge", {locked.left() + 2, 10}, Qt::PointingHandCursor},
                                                     {"a read-only bar", centreOf(2), Qt::ArrowCursor},
                                                     {"empty space", {3 * 220 + 50, 10}, Qt::ArrowCursor}}) {
    SCOPED_TRACE(row.name);
    moveFree(*strip, row.at);
    EXPECT_EQ(strip->cursor().shape(), row.shape);
  }

  // A locked bar moves but never resizes, even from its edge.
  delegate.calls.clear();
  // Pressing in the edge zone of a locked bar and dragging one column width reports a move by 1
  // instead of a resize, in line with the pointing hand shown there.
  press(*strip, {locked.left() + 2, 10});
  moveHeld(*strip, {locked.left() + 2 + 220, 10});
  release(*strip, {locked.left() + 2 + 220, 10});
  EXPECT_EQ(delegate.calls, (std::vector<std::string>{"select 3", "move 3 1"}));
}

TEST_F(AllDayStripTest, KeysMenusAndInspectionMode) {
  show({item(1, "Offsite", 2, 3)});
  // `consumed` tells whether the strip took the key. C without a modifier has to stay unaccepted
  // so that it can go on to other handlers.
  struct KeyRow {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    std::vector<std::string> expected;
    bool consumed;
  };
  for (const KeyRow& row : std::vector<KeyRow>{
           {"ctrl+C", Qt::Key_C, Qt::ControlModifier, {"copy"}, true},
           {"ctrl+shift+C", Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, {"copy"}, true},
           {"ctrl+V", Qt::Key_V, Qt::ControlModifier, {"paste"}, true},
           {"backspace", Qt::Key_Backspace, {}, {"delete selection"}, true},
           {"ctrl+delete", Qt::Key_Delete, Qt::ControlModifier, {"delete selection"}, true},
           {"C alone", Qt::Key_C, {}, {}, false}}) {
    SCOPED_TRACE(row.name);
    delegate.calls.clear();
    key(row.key, row.modifiers);
    EXPECT_EQ(delegate.calls, row.expected);
    EXPECT_EQ(lastKeyAccepted, row.consumed);
  }
  strip->setDelegate(nullptr);
  key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(lastKeyAccepted);  // swallowed without a delegate
  strip->setDelegate(&delegate);

  delegate.calls.clear();
  QMenu* menu = rightClick({5 * 220 + 10, 10});
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(titles(menu), QStringList{"New all-day event here"});
  // The menu was opened at x = 1110, inside column 5, so the request names day 5.
  menu->actions()[0]->trigger();
  menu->close();
  menu = rightClick(centreOf(1));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(titles(menu), (QStringList{"Edit", "Delete"}));
  // Choosing an entry uses up the hit that the right click stored. Edit, triggered afterwards from
  // the same menu, finds no hit and so reports nothing.
  menu->actions()[1]->trigger();
  EXPECT_FALSE(strip->menuHit());
  menu->actions()[0]->trigger();  // the hit is spent: nothing
  menu->close();
  EXPECT_EQ(delegate.calls, (std::vector<std::string>{"new 5", "delete 1"}));

  // Inspection mode turns off the menu, the shortcuts and all handling of bars, but a press on
  // empty space still selects its day.
  strip->setInspectionModeActive(true);
  delegate.calls.clear();
  QMenu* none = rightClick(centreOf(1));
  EXPECT_TRUE(none == nullptr || !none->isVisible());
  EXPECT_FALSE(strip->menuHit());
  key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_FALSE(lastKeyAccepted);
  press(*strip, centreOf(1));
  moveHeld(*strip, centreOf(1) + QPointF(300, 0));
  release(*strip, centreOf(1) + QPointF(300, 0));
  press(*strip, {6 * 220 + 10, 10});
  release(*strip, {6 * 220 + 10, 10});
  EXPECT_EQ(delegate.calls, std::vector<std::string>{"day 6"});
}

TEST_F(AllDayStripTest, BarsAreAccessibleButtonsNamingTheirDays) {
  show({item(1, "Offsite", 2, 3), item(2, "Conference", 3, 6)});
  const auto offsite = accessibleElement(*host, "Offsite");
  EXPECT_EQ(offsite.role, QAccessible::Button);
  EXPECT_EQ(offsite.value, QString::fromUtf8("Wed, 11 Jun \u2013 Thu, 12 Jun"));
  // Accessible rectangles are in screen coordinates: the bar's frame, 442 from the left and 4 from
  // the top, mapped through the strip.
  EXPECT_EQ(offsite.rect, QRect(strip->mapToGlobal(QPoint(442, 4)), QSize(216, 20)));
  EXPECT_EQ(accessibleElement(*host, "Conference").value, QString::fromUtf8("Thu, 12 Jun \u2013 Sun, 15 Jun"));
  EXPECT_NO_THROW(accessibleElement(*host, "All-day events"));
  performAccessibleAction(*host, "Offsite", "Select");
  EXPECT_EQ(delegate.calls, std::vector<std::string>{"select 1"});
  // The elements follow the scroll.
  scroll.setOrigin({220, 0});
  // One column of scrolling moves the element from 442 to 222, while the bar's own frame stays the
  // same.
  EXPECT_EQ(accessibleElement(*host, "Offsite").rect.topLeft(), strip->mapToGlobal(QPoint(222, 4)));
}

TEST_F(AllDayStripTest, SnapshotsWithCapsMarkersABirthdayAndAnOutline) {
  AllDayEvent birthday = item(4, "Ada's birthday", 3, 4, "FF9D10");
  birthday.isBirthday = true;
  // The first item starts two days before column 0 and the second runs past day 6, so the picture
  // shows bars cut off at both ends of the week.
  const std::vector<AllDayEvent> events{item(1, "Company offsite in the mountains", -2, 3, "3E95FF"),
                                        item(2, "Conference", 4, 12, "54CE44"), birthday,
                                        item(3, "Holiday", 1, 2, "FE3131"), item(5, "Review week", 0, 5, "A259FF")};
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    SCOPED_TRACE(appearance == ZelCore::Appearance::dark ? "dark" : "light");
    show(events);
    Theme::setAppearance(*host, appearance);
    strip->setSelectedEventIds({idOf(3)});
    strip->setHighlightedEventIds({idOf(5)});
    strip->setDropTargetDay(6);
    EXPECT_TRUE(frameOf(4).showsGift);
    const auto caps = frameOf(1);
    EXPECT_LT(caps.segment.trueStartIndex, caps.segment.visibleStartIndex);
    const QString path = harness().snapshot(*host, appearance == ZelCore::Appearance::dark ? "all-day-strip-dark" : "all-day-strip-light");
    // An empty path is accepted too; when there is a path, the file has to exist.
    EXPECT_TRUE(path.isEmpty() || QFile::exists(path));
    // A drag in progress previews its days over the bar.
    press(*strip, centreOf(3));
    // Two columns to the right, with the button still held, so the picture catches the holiday's
    // drag halfway.
    moveHeld(*strip, centreOf(3) + QPointF(440, 0));
    harness().snapshot(*host, appearance == ZelCore::Appearance::dark ? "all-day-strip-drag-dark" : "all-day-strip-drag-light");
    // Ends the drag before the dark round, which uses the same strip again; the drop target is
    // cleared for the same reason.
    release(*strip, centreOf(3) + QPointF(440, 0));
    strip->setDropTargetDay(std::nullopt);
  }
}

}  // namespace
}  // namespace Vorna::Testing
