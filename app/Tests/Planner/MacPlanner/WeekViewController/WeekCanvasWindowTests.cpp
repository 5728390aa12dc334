/*
 * Checks how the week canvas picks the events to draw and decides whether it has to change at all.
 * compute takes a snapshot, keeps the events that touch the visible days or a buffer on both
 * sides, and compares them with what the canvas holds. It gives no result when nothing drawn would
 * change or when the caller cancels, so no result means that the canvas stays as it is.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/Sources/Planner/MacPlanner/WeekViewController/WeekCanvasWindow.hpp"

namespace Vorna {
namespace weekcanvaswindow_test {

using Platform::Date;
using Platform::UUID;

const Platform::Calendar utc(Platform::TimeZone::utc(), Platform::Locale::enUSPOSIX());
// In UTC, counted from a base date of 0, day n begins at n * 86400 seconds, so times can be
// written as multiples of this.
constexpr double day = 86400;

CalendarEvent record(std::uint64_t n, double start, double end) {
  CalendarEvent r;
  r.id = CalendarEvent::uuidOfHash(n);
  r.title = "E" + std::to_string(n);
  r.start = Date(start);
  r.end = Date(end);
  return r;
}

VisibleCanvasSnapshot snapshot(std::vector<CalendarEvent> all, DayRange range = {20, 26}) {
  VisibleCanvasSnapshot s;
  s.calendar = utc;
  s.baseDate = Date(0);
  s.dayRange = range;
  s.timedEvents = std::make_shared<const std::vector<CalendarEvent>>(std::move(all));
  return s;
}

TEST(WeekCanvasWindow, TakesTheItemsWithinFourteenDaysOfTheVisibleDaysExclusively) {
  // Visible days 20 … 26, so the buffer is day 6 to day 41.
  const auto s = snapshot({record(1, 5 * day, 6 * day), record(2, 5 * day, 6 * day + 1), record(3, 41 * day, 42 * day),
                           record(4, 41 * day - 1, 42 * day), record(5, 22 * day, 22 * day + 3600)});
  // 20 - 14 = 6 and 27 + 14 = 41. E1 ends exactly at day 6 and E3 starts exactly at day 41, so
  // both stay out; E2 and E4 reach one second inside and are taken. The result keeps the given
  // order and isn't sorted by start: E4 comes before E5.
  const auto result = WeekCanvasWindow::compute(s);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->visibleStart, Date(20 * day));
  // The range includes its last day, 26, so the visible time ends where day 27 begins.
  EXPECT_EQ(result->visibleEnd, Date(27 * day));
  ASSERT_EQ(result->events.size(), 3u);
  EXPECT_EQ(result->events[0].title, "E2");
  EXPECT_EQ(result->events[1].title, "E4");
  EXPECT_EQ(result->events[2].title, "E5");
}

TEST(WeekCanvasWindow, AppliesOnlyWhatTheCanvasDrawsOrAMoveToOtherDays) {
  const std::vector<CalendarEvent> drawn = {record(1, 22 * day, 22 * day + 3600), record(2, 23 * day, 23 * day + 3600)};
  auto s = snapshot(drawn);
  s.currentCanvasEvents = drawn;
  s.lastVisibleStartDate = Date(20 * day + 3600);  // the same days, another hour
  s.lastVisibleEndDate = Date(27 * day);
  EXPECT_FALSE(WeekCanvasWindow::compute(s)) << "same items, same days";

  // Both events also lie in the new buffer, day 7 to day 42, so the move alone brings the result.
  s.dayRange = {21, 27};
  EXPECT_TRUE(WeekCanvasWindow::compute(s)) << "a new first day applies even with the same items";

  struct Change {
    const char* name;
    void (*apply)(CalendarEvent&);
    bool needsUpdate;
  };
  // The rows with false change fields that the canvas doesn't draw. If it comes to draw one of
  // them, that row has to become true, or an edit of the field would not show.
  const Change changes[] = {
      {"notes", [](CalendarEvent& e) { e.notes = "new"; }, false},
      {"calendar name", [](CalendarEvent& e) { e.calendarName = "Home"; }, false},
      {"focus time", [](CalendarEvent& e) { e.isFocusTime = true; }, false},
      {"title", [](CalendarEvent& e) { e.title = "Other"; }, true},
      {"start", [](CalendarEvent& e) { e.start = e.start.addingTimeInterval(900); }, true},
      {"end", [](CalendarEvent& e) { e.end = e.end.addingTimeInterval(900); }, true},
      {"location", [](CalendarEvent& e) { e.location = "Room"; }, true},
      {"colour", [](CalendarEvent& e) { e.color = ZelCore::Color::systemBlue(); }, true},
      {"done", [](CalendarEvent& e) { e.isDone = true; }, true},
      {"id", [](CalendarEvent& e) { e.id = CalendarEvent::uuidOfHash(99); }, true},
  };
  for (const Change& c : changes) {
    std::vector<CalendarEvent> candidates = drawn;
    c.apply(candidates[1]);
    EXPECT_EQ(WeekCanvasWindow::needsCanvasUpdate(drawn, candidates, false), c.needsUpdate) << c.name;
  }
  EXPECT_TRUE(WeekCanvasWindow::needsCanvasUpdate(drawn, {drawn[0]}, false)) << "length";
  EXPECT_TRUE(WeekCanvasWindow::needsCanvasUpdate(drawn, drawn, true)) << "days moved";
  // The length is right and both entries match a drawn event, so looking up ids one by one could
  // miss that event 2 has gone.
  EXPECT_TRUE(WeekCanvasWindow::needsCanvasUpdate(drawn, {drawn[0], drawn[0]}, false)) << "repeated ids";
}

// The event is in the visible days and nothing is drawn yet, so without the callback's true there
// would be a result.
TEST(WeekCanvasWindow, CancelledGivesNothing) {
  EXPECT_FALSE(WeekCanvasWindow::compute(snapshot({record(1, 22 * day, 23 * day)}), [] { return true; }));
}

}  // namespace weekcanvaswindow_test
}  // namespace Vorna
