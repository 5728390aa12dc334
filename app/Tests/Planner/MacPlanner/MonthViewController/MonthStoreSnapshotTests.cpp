/*
 * Checks how a snapshot of store values becomes day summaries for a window. Events are filtered by
 * visible calendar and by the window, while tasks and the events of overlay participants join them
 * by other rules. The results are compared as digest() text, which fixes the order of days and
 * lines.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthStoreSnapshot.hpp"
#include "app/Tests/Planner/MacPlanner/MonthViewController/MonthTestSupport.hpp"

using namespace Vorna;
using namespace Vorna::MonthTesting;
using Lines = std::vector<std::string>;

namespace {

TEST(MonthStoreSnapshot, BuildsWhatMeetsTheWindowFromShownCalendarsTasksAndTheOverlay) {
  const auto berlin = calendarIn("Europe/Berlin");
  auto t = [&](int month, int day, int hour = 0) { return wallTime(berlin, 2025, month, day, hour); };
  const MonthBufferWindow window{t(2, 1), t(6, 1)};
  // Its calendar is not among the visible ids, so the event is left out although its date lies
  // well inside the window.
  auto hidden = event("h", "Hidden", t(3, 3, 9), t(3, 3, 10));
  hidden.calendarID = "work";
  MonthStoreSnapshot snapshot{
      .events = {event("edge1", "Ends at the start", t(1, 31, 23), t(2, 1)),
                 event("edge2", "Starts at the end", t(6, 1), t(6, 1, 1)), event("out", "Outside", t(1, 5, 9), t(1, 5, 10)),
                 hidden},
      .tasks = {task("t1", "Dated", t(3, 4, 9), t(3, 4, 10)), task("t2", "Open ended", t(3, 4, 9), std::nullopt)},
      .projects = {},
      .calendar = berlin,
      .timeZone = berlin.timeZone(),
      .participants = {{"ana@example.com", "Ana", "#00AA00", {event("o", "Busy", t(3, 5, 9), t(3, 5, 10))}}},
      .visibleCalendarIDs = {"personal"},
      .accentColorHex = "#0000AA",
  };
  // The event ending at the window's start reaches no day of it; the one at its end gets that day.
  EXPECT_EQ(digest(snapshot.build(window), berlin),
            (Lines{"03-04 00:00 timed Dated @03-04 09:00", "03-05 00:00 timed Busy @03-05 09:00",
                   "06-01 00:00 timed Starts at the end @06-01 00:00"}));
  // With no visible calendar the store's event goes. The task stays, and so does the participant's
  // event, although event() gave it the calendar "personal" too.
  snapshot.visibleCalendarIDs.clear();
  EXPECT_EQ(digest(snapshot.build(window), berlin),
            (Lines{"03-04 00:00 timed Dated @03-04 09:00", "03-05 00:00 timed Busy @03-05 09:00"}));
}

TEST(MonthStoreSnapshot, TakesTheEventEditorsParticipantsBeforeTheToolbars) {
  PlannerAvailabilityOverlayState overlay;
  EXPECT_TRUE(MonthStoreSnapshot::participantsOf(overlay).empty());
  overlay.plannerToolbar = PlannerAvailabilityOverlayEntry{.participants = {{"t@example.com", "T", "#111111", {}}}};
  EXPECT_EQ(MonthStoreSnapshot::participantsOf(overlay).at(0).email, "t@example.com");
  // The toolbar's entry is still set here, so the result shows precedence and not just a fallback.
  overlay.eventEditor = PlannerAvailabilityOverlayEntry{.participants = {{"e@example.com", "E", "#222222", {}}}};
  EXPECT_EQ(MonthStoreSnapshot::participantsOf(overlay).at(0).email, "e@example.com");
}

}  // namespace
