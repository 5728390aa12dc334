/*
 * Renders a month grid filled with varied content and checks its cells, snapshots and colours. The
 * fixture writes events, selection, tasks and overlay into shared state before a test body runs;
 * the test then calls make to build the window and settle before it reads cells or pixels. One
 * test goes through two row heights in light and dark, the other switches the appearance of a live
 * grid.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "app/Sources/Data/Models/PlannerKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/DesignSystem/DesignNSColor.hpp"
#include "app/Tests/Planner/MacPlanner/MonthViewController/MonthGridStage.hpp"
#include "core/Sources/Models/Participant.hpp"

namespace Vorna::MonthTesting {
namespace {

// The fifth argument marks this attendee as the user, so the status counts as the user's own
// answer to the invitation.
ZelCore::Participant me(ZelCore::ResponseStatus status) {
  return ZelCore::Participant(std::nullopt, std::nullopt, "Me", "me@example.com", true, status);
}

// A busy March: a crowded today, bars over week ends, a birthday, a selected day and event,
// declined and unanswered invitations, a dated task and an overlay participant's busy times.
struct BusyMonth : MonthGridStage {
  BusyMonth() {
    std::vector<ZelCore::Event> events;
    // Seven events, hourly from 08:00 to 14:00 on the 12th: more than even the taller rows can
    // hold, which forces the overflow text.
    for (int i = 0; i < 7; ++i) events.push_back(timedEvent("Busy " + std::to_string(i), day(3, 12, 8 + i)));
    // The end day is exclusive, so the bar covers the 14th to the 17th and leaves the 18th to the
    // timed events below.
    auto trip = event("trip", "Trip to Lisbon", day(3, 14), day(3, 18), true);
    trip.color = "#E0457B";
    events.push_back(trip);
    auto conference = event("conf", "Conference", day(3, 21), day(3, 24), true);
    conference.color = "#2BB673";
    events.push_back(conference);
    auto birthday = event("bday", "Ada's birthday", day(3, 19), day(3, 20), true);
    birthday.type = ZelCore::EventType::birthday;
    birthday.color = "#F5A623";
    events.push_back(birthday);
    auto declined = timedEvent("Declined sync", day(3, 18, 11));
    declined.attendees = {me(ZelCore::ResponseStatus::declined)};
    events.push_back(declined);
    auto unanswered = timedEvent("Unanswered review", day(3, 18, 14));
    unanswered.attendees = {me(ZelCore::ResponseStatus::needsAction)};
    events.push_back(unanswered);
    events.push_back(timedEvent("Standup", day(3, 18, 9, 30)));
    setEvents(events);
    Platform::Shared(SharedKeys::selectedDate).set(day(3, 18));
    // The selection names the event by the same string that was passed to timedEvent above.
    Platform::Shared(SharedKeys::selectedEvents).set({"Standup"});
    Platform::IdentifiedArray<ZelCore::TaskDo> tasks;
    tasks.append(task("t1", "Send invoice", day(3, 20, 10), day(3, 20, 11)));
    Platform::Shared(SharedKeys::allTasks).set(tasks);
    PlannerAvailabilityOverlayEntry toolbar;
    toolbar.participants.push_back({"kim@example.com", "Kim", "#7B61FF", {timedEvent("kim-busy", day(3, 26, 13), 2)}});
    Platform::Shared(SharedKeys::plannerAvailabilityOverlay).set(PlannerAvailabilityOverlayState{toolbar, std::nullopt});
  }
};

TEST_F(BusyMonth, ShowsABusyMonthInLightAndDarkAtCapacitiesOneAndFour) {
  struct Look {
    ZelCore::Appearance appearance;
    int viewport;  // five rows of 60 or 127 points
    int capacity;
    const char* name;
  };
  // The viewports come to 659 and 324 points, and each height is drawn in both appearances.
  for (const Look& look : std::vector<Look>{{ZelCore::Appearance::light, 5 * 127 + 24, 4, "month_grid_capacity4_light"},
                                            {ZelCore::Appearance::dark, 5 * 127 + 24, 4, "month_grid_capacity4_dark"},
                                            {ZelCore::Appearance::light, 5 * 60 + 24, 1, "month_grid_capacity1_light"},
                                            {ZelCore::Appearance::dark, 5 * 60 + 24, 1, "month_grid_capacity1_dark"}}) {
    make(look.appearance, look.viewport);
    settle();
    MonthDayCell* today = grid->cellShowing(day(3, 12));
    ASSERT_NE(today, nullptr);
    // Read from the laid-out cell's real height, so a layout change that alters how many rows fit
    // fails here before the snapshot is compared.
    EXPECT_EQ(MonthDayCell::rowCapacity(today->height()), look.capacity) << look.name;
    EXPECT_EQ(today->todayText(), "12");
    EXPECT_TRUE(today->showsOverflow()) << look.name;
    // The overflow text uses up one row itself: with four rows three of the seven events show and
    // "+4 more" remains, with one row none shows and it says "+7 more".
    EXPECT_EQ(today->overflowText(), look.capacity == 4 ? "+4 more" : "+7 more") << look.name;
    const MonthDayCell* saturday = grid->cellShowing(day(3, 15));
    ASSERT_FALSE(saturday->activeLines().empty());
    // The 15th lies inside the trip, with the 14th before and the 17th after it, so its bar must
    // join on both sides.
    EXPECT_TRUE(saturday->activeLines()[0].allDayConnectsLeft && saturday->activeLines()[0].allDayConnectsRight);
    EXPECT_TRUE(grid->dayCellViewModels().at(day(3, 18)).isSelected);
    Vorna::Testing::harness().snapshot(*window, look.name);
    // Drops this look's window so that the next make starts afresh; grid and today must not be
    // used after this.
    window.reset();
  }
}

TEST_F(BusyMonth, ASwitchOfAppearanceRecoloursTheHeaderAndTheCells) {
  make();
  const auto colourAt = [&](QPoint at) { return grid->grab().toImage().pixelColor(at); };
  const QPoint header(500, 4);
  // No event of the fixture falls on 4 March, so the point shows bare background. It is mapped
  // into the grid's coordinates because the colour is read from an image of the whole grid.
  const QPoint cellBackground = grid->cellShowing(day(3, 4))->mapTo(grid, QPoint(10, 100));
  // Both colours have to be sampled before the switch, as each call grabs the grid as it looks at
  // that moment.
  const QColor lightHeader = colourAt(header);
  const QColor lightCell = colourAt(cellBackground);
  EXPECT_EQ(lightHeader, DesignNSColor::background(ZelCore::Appearance::light));
  Theme::setAppearance(*window, ZelCore::Appearance::dark);
  // The theme is set first so that the grid picks up dark colours when it handles the change, and
  // settle runs before pixels are read again.
  grid->handleAppearanceChange();
  settle();
  EXPECT_EQ(colourAt(header), DesignNSColor::background(ZelCore::Appearance::dark));
  EXPECT_NE(colourAt(cellBackground), lightCell);
  // The cell is looked up again after the switch, since a pointer taken earlier may refer to a
  // cell that has been replaced.
  EXPECT_FALSE(grid->cellShowing(day(3, 12))->activeLines().empty()) << "the cells are rebuilt with their lines";
}

}  // namespace
}  // namespace Vorna::MonthTesting
