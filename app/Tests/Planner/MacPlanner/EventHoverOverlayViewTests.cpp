/*
 * Checks the card shown when hovering an event, mostly through the text it exposes to
 * accessibility. The fixture builds a card from a record, shows it at its preferred size and
 * collects the non-empty names in tree order, so expected lists cover both the content and the
 * order of rows. One test calls the text helpers directly, and the last takes a picture of a full
 * card.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "app/Sources/Planner/MacPlanner/EventHoverOverlayView.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/Planner/MacPlanner/MacPlannerTestSupport.hpp"
#include "platform/Feature/FeatureTest.hpp"

namespace Vorna::Testing {
namespace {

namespace UT = Platform::UI::Testing;

struct HoverCard : Platform::FeatureTest {
  Platform::Calendar cal = calendarIn("Europe/Berlin");
  std::unique_ptr<EventHoverOverlayView> card;

  // Replaces the previous card and keeps the new one in the fixture, so a test can measure or
  // photograph it after this returns. Call it before touching card, which is null until then.
  QStringList shown(CalendarEvent event) {
    card = std::make_unique<EventHoverOverlayView>(
        EventHoverOverlayView::Props{.event = std::move(event), .timeZone = cal.timeZone()});
    harness().show(*card, card->sizeHint());
    QStringList out;
    for (const auto& node : UT::accessibleTree(*card)) {
      if (!node.name.isEmpty()) out << node.name;
    }
    return out;
  }
  CalendarEvent meeting() const {
    return timed(1, "Design review", wallTime(cal, 2025, 6, 10, 9), wallTime(cal, 2025, 6, 10, 10, 30));
  }
  // Answers repeat in a cycle of five, so Person 6 has accepted again like Person 1. With five or
  // more people each listed status appears at least once.
  static std::vector<ZelCore::Participant> people(int n) {
    static const ZelCore::ResponseStatus answers[] = {ZelCore::ResponseStatus::accepted, ZelCore::ResponseStatus::tentative,
                                                      ZelCore::ResponseStatus::declined, ZelCore::ResponseStatus::needsAction,
                                                      ZelCore::ResponseStatus::none};
    std::vector<ZelCore::Participant> out;
    for (int i = 0; i < n; ++i) {
      out.emplace_back(std::nullopt, std::nullopt, "Person " + std::to_string(i + 1),
                       "person" + std::to_string(i + 1) + "@example.com", false, answers[i % 5]);
    }
    return out;
  }
};

TEST_F(HoverCard, ShowsOnlyTheRowsTheItemHas) {
  // Each edit changes a plain meeting, and the whole list is compared, so an extra, missing or
  // misplaced row fails. Five people fit without a summary line; a sixth is replaced by "+1 more",
  // while the count line still says 6. An empty calendar name drops its row, but a location of two
  // spaces keeps one because it is not empty.
  struct Row {
    const char* name;
    std::function<void(CalendarEvent&)> edit;
    QStringList expected;
  } rows[] = {
      {"title and time only", [](auto&) {}, {"Design review", "09:00 - 10:30"}},
      {"untitled", [](auto& e) { e.title.clear(); }, {"New Event", "09:00 - 10:30"}},
      {"every row",
       [](auto& e) {
         e.calendarName = "Work";
         e.location = "Room 4";
         e.notes = "Bring the sketches";
         e.attendees = CalendarEvent::makeAttendees(people(1));
       },
       {"Design review", "Work", "09:00 - 10:30", "Room 4", "Bring the sketches", "1 participant", "Person 1"}},
      {"an empty calendar name shows no row", [](auto& e) { e.calendarName = ""; }, {"Design review", "09:00 - 10:30"}},
      {"a location of spaces still shows its row", [](auto& e) { e.location = "  "; },
       {"Design review", "09:00 - 10:30", "  "}},
      {"five attendees and no more line", [](auto& e) { e.attendees = CalendarEvent::makeAttendees(people(5)); },
       {"Design review", "09:00 - 10:30", "5 participants", "Person 1", "Person 2", "Person 3", "Person 4", "Person 5"}},
      {"six attendees: five rows and one more", [](auto& e) { e.attendees = CalendarEvent::makeAttendees(people(6)); },
       {"Design review", "09:00 - 10:30", "6 participants", "Person 1", "Person 2", "Person 3", "Person 4", "Person 5",
        "+1 more"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // A fresh meeting for each row keeps one edit from leaking into the next.
    CalendarEvent e = meeting();
    r.edit(e);
    EXPECT_EQ(shown(e), r.expected);
    // The width stays the same whatever the content, so long text must fit into 204 points instead
    // of widening the card.
    EXPECT_EQ(card->width(), 204);
  }
}

TEST_F(HoverCard, AMultiDayItemShowsItsOwnTimes) {
  CalendarEvent e = meeting();
  // Four hours across midnight: the text gives both clock times as they are, without a date and
  // without cutting the event at the end of the day, so the end reads earlier than the start.
  e.start = wallTime(cal, 2025, 6, 10, 22);
  e.end = wallTime(cal, 2025, 6, 11, 2);
  EXPECT_EQ(EventHoverOverlayView::timeText(e, cal.timeZone()), "22:00 - 02:00");
  EXPECT_EQ(EventHoverOverlayView::moreText(3), "+3 more");
  EXPECT_EQ(EventHoverOverlayView::participantCountText(2), "2 participants");
}

TEST_F(HoverCard, SnapshotWithEightAttendees) {
  CalendarEvent e = meeting();
  e.color = ZelCore::Color::fromHex("1E90FF");
  e.calendarName = "Work";
  e.location = "Room 4, second floor, by the window";
  e.notes = "Walk through the new week grid: the boxes, the hover card and the drop preview.";
  // Eight people pass the limit of five rows, so the picture includes the summary line, here for
  // three more.
  e.attendees = CalendarEvent::makeAttendees(people(8));
  shown(e);
  const QString path = harness().snapshot(*card, "week-hover-card-eight-attendees");
  // An empty path means there is no picture to look for, so the file check is skipped.
  if (!path.isEmpty()) EXPECT_TRUE(QFile::exists(path));
}

}  // namespace
}  // namespace Vorna::Testing
