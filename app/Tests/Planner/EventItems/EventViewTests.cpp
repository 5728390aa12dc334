/*
 * Checks how an event card in a day column looks, where it sits and how it answers the mouse. The
 * look and placement tests call the static functions of `EventView` directly. The click and resize
 * tests put a real card on a `DayColumn`, send it mouse events and claim the resulting actions,
 * with their state changes, from a test store. `settle()` has to run between showing or input and
 * any check of the widget, because the store's loop and the UI both have work to finish. The
 * selection lives in process-wide shared keys, so the tests that read it set it first. The last
 * test renders a column of varied cards in light and dark.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Components/LoaderView.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Planner/EventItems/EventView.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/Planner/EventItems/EventItemsTestSupport.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/UITesting.hpp"

using Vorna::EventFeature;
using Vorna::EventView;
using Vorna::Testing::harness;
using ZelCore::Event;
using ZelCore::ResponseStatus;
using Fill = EventView::Fill;
using namespace Vorna::EventItemsTesting;
namespace SharedKeys = Vorna::SharedKeys;

namespace {

constexpr double cardHour = 3600;
// Wednesday 15 November 2023, 10:00 in Berlin: the day after the tests' pinned "now".
const Platform::Date wednesdayTen = Platform::Date::fromTimeIntervalSince1970(1'700'038'800);
const Platform::Date pinnedNow = Platform::FeatureTest::pinnedDate;

// The first two optional fields stay empty and the email fills both of the next two, so two people
// differ just by email, by whether they are the user, and by their answer.
ZelCore::Participant person(std::string email, bool isSelf, ResponseStatus status) {
  return ZelCore::Participant(std::nullopt, std::nullopt, email, email, isSelf, status);
}

// A day column of the planner, on the program's background.
class DayColumn final : public QWidget {
 protected:
  // The colour is resolved against this widget, so the appearance set on the column decides
  // whether the light or the dark background is painted.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Vorna::Theme::resolve(ZelCore::DesignColor::background(), this));
  }
};

// Pins what the cards' texts and times depend on: English strings and the Berlin time zone. The
// zone is a setting of the whole process, so the destructor has to put it back or later tests
// would run in Berlin time.
struct EventViewTest : Platform::FeatureTest {
  EventViewTest() {
    Vorna::loadEnglishStrings();
    Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier("Europe/Berlin"));
  }
  ~EventViewTest() override { Platform::TimeZone::setProcessDefault(std::nullopt); }

  // The fixture keeps its own handle to the recorder that `makeStore` hands to the feature, so a
  // test can read what the feature asked of the local calendars.
  std::shared_ptr<RecordingLocalCalendar> local = std::make_shared<RecordingLocalCalendar>();
  Platform::TestStore<EventFeature> makeStore(EventFeature::State state) {
    return testStore<EventFeature>(std::move(state), [this](Platform::DependencyValues& deps) {
      deps.set<Vorna::AppleCalendarControlKey>(local);
    });
  }
  // Work on the loop can cause widget updates, and these can queue more work on the loop, so the
  // two are drained in turn. Three rounds bound the wait; a longer chain of effects would need
  // more.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      loop.runUntilIdle();
      harness().settle();
    }
  }
};

// Follows Qt's rules for button state: a move names no causing button but reports the left one as
// held, and a release names the left button but no longer counts it as held. `sendEvent` delivers
// at once, so the handler has run when this returns.
void mouse(QWidget& widget, QEvent::Type type, QPointF local) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, local, widget.mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    held, Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

}  // namespace

// Width and centre are plain arithmetic on a 220-point column. A lone card gets 212, two get 220 /
// 2 − 4 = 106 each, and three get about 69.3. The centre is −2 plus index + ½ widths, plus 4 for
// each indentation step, so the second of two sits at 157.
TEST(EventViewLook, theCardTakesItsShareOfTheColumnAndItsPlaceAmongItsHour) {
  struct Row {
    const char* name;
    int count, index, indentation;
    double width, centerX;
  };
  const double third = 220.0 / 3 - 4;
  const Row rows[] = {
      {"alone (count 0)", 0, 0, 0, 212, 104},
      {"alone (count 1)", 1, 0, 0, 212, 104},
      {"second of two", 2, 1, 0, 106, -2 + 1.5 * 106},
      {"third of three", 3, 2, 0, third, -2 + 2.5 * third},
      {"indented twice: 8 further right, as wide", 1, 0, 2, 212, 112},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const double width = EventView::cardWidth(220, row.count);
    EXPECT_DOUBLE_EQ(width, row.width);
    EXPECT_DOUBLE_EQ(EventView::cardCenterX(width, row.indentation, row.index), row.centerX);
  }
}

// Every row starts from the same one-hour card, changes its state, and then names just the fields
// of the look that should differ. A field that changes unasked therefore fails the row too, since
// the whole `Look` is compared.
TEST_F(EventViewTest, whatTheCardDrawsFollowsFromItsState) {
  struct Row {
    const char* name;
    // May be empty, like `expect` below; the loop tests both before calling, because calling an
    // empty `std::function` throws.
    std::function<void(EventFeature::State&)> change;
    bool hovering;
    std::function<void(EventView::Look&)> expect;  // from the look of an ordinary one-hour card
  };
  const Row rows[] = {
      {"an ordinary card at rest", {}, false, {}},
      {"an ordinary card under the pointer", {}, true, [](auto& l) { l.fillOpacity = 0.4; }},
      {"40 high: one title line", [](auto& s) { s.eventHeight = 40; }, false,
       [](auto& l) { l.height = 40; l.titleLineLimit = 1; }},
      {"40.5 high: two", [](auto& s) { s.eventHeight = 40.5; }, false, [](auto& l) { l.height = 40.5; }},
      {"an empty title: the placeholder on two lines even when short",
       [](auto& s) { s.event.title.clear(); s.eventHeight = 20; }, false,
       [](auto& l) { l.height = 20; l.showsPlaceholder = true; }},
      {"under an hour: no time line", [](auto& s) { s.eventHours = 0.75F; }, false,
       [](auto& l) { l.showsTimeLine = false; }},
      {"begun the day before: no time line", [](auto& s) { s.date = s.date.addingTimeInterval(24 * cardHour); }, false,
       [](auto& l) { l.showsTimeLine = false; }},
      {"awaiting the user's answer",
       [](auto& s) { s.event.attendees = {person("bo@example.com", false, ResponseStatus::accepted),
                                          person("ann@example.com", true, ResponseStatus::needsAction)}; },
       false, [](auto& l) { l.awaitsResponse = true; l.fill = Fill::border; l.fillOpacity = 0; }},
      {"declined, under the pointer",
       [](auto& s) { s.event.attendees = {person("ann@example.com", true, ResponseStatus::declined)}; }, true,
       [](auto& l) { l.isDeclined = true; l.fill = Fill::border; l.fillOpacity = 0.25; }},
      {"declined and selected: the event colour behind it",
       [](auto& s) {
         s.event.attendees = {person("ann@example.com", true, ResponseStatus::declined)};
         // The id has to match the one the loop gives its event, "e1", or the card would not count
         // as selected.
         s.selectedEvents.set({"e1"});
       },
       false, [](auto& l) { l.isDeclined = true; l.isSelected = true; l.fillOpacity = 1; }},
      {"nobody marked as the user: an ordinary card",
       [](auto& s) { s.event.attendees = {person("bo@example.com", false, ResponseStatus::declined)}; }, false, {}},
      {"focus time", [](auto& s) { s.event.type = ZelCore::EventType::focusTime; }, false,
       [](auto& l) { l.icon = "target"; }},
      {"out of office", [](auto& s) { s.event.type = ZelCore::EventType::outOfOffice; }, false,
       [](auto& l) { l.icon = "xmark.octagon.fill"; }},
      {"a Meet conference being made", [](auto& s) { s.event.url = "https://meet.google.com/new"; }, false,
       [](auto& l) { l.isMeetLinkPending = true; }},
      {"a real Meet link", [](auto& s) { s.event.url = "https://meet.google.com/abc-defg-hij"; }, false, {}},
      {"dragged", [](auto& s) { s.isDragging = true; }, false, [](auto& l) { l.opacity = 0.5; }},
      {"past and dragged",
       [](auto& s) {
         s.isDragging = true;
         // One second before now is enough to count as past. The unchanged event lies on the next
         // day, so no other row is dimmed for that reason. Here the 0.5 of a dragged card is
         // halved again to 0.25.
         s.event.endDate = pinnedNow.addingTimeInterval(-1);
       },
       false, [](auto& l) { l.opacity = 0.25; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The selection is shared and outlives a row, so it is emptied before the state is built;
    // otherwise a selected row would colour the rows after it.
    Platform::Shared(SharedKeys::selectedEvents).set({});
    EventFeature::State state = cardState(timedEvent("e1", wednesdayTen, 1));
    state.sameStartHourCount = 2;
    state.sameStartHourIndex = 1;
    if (row.change) row.change(state);
    // Built after the row's change, so height and position come from the changed state. The centre
    // stays 21 below `yPosition` whatever the height, which is why a short card expects no other
    // `centerY`.
    EventView::Look expected{.width = 106,
                             .height = state.eventHeight,
                             .centerX = -2 + 1.5 * 106,
                             .centerY = state.yPosition + 21,
                             .titleLineLimit = 2,
                             .showsTimeLine = true};
    if (row.expect) row.expect(expected);
    // Hovering and the current time are passed in, so this needs neither a widget nor a real
    // clock.
    EXPECT_EQ(EventView::look(state, 220, row.hovering, pinnedNow), expected);
  }
}

TEST_F(EventViewTest, aClickSelectsTheEventOnlyWhereTheHostAllowsIt) {
  for (const bool allowed : {true, false}) {
    SCOPED_TRACE(allowed ? "allowed" : "not allowed");
    // A task is selected beforehand so that clearing it shows up as a state change when the tap is
    // received.
    Platform::Shared(SharedKeys::selectedTask).set(std::string("task-1"));
    auto store = makeStore(cardState(timedEvent("e1", wednesdayTen, 1)));
    DayColumn column;
    auto* card = new EventView({.store = store.store(), .dayFrameWidth = 220, .allowsPlannerItemSelection = allowed},
                               &column);  // owned by the column
    harness().show(column, {220, 1440});
    settle();
    // Centred at x = -2 + half its width and y = yPosition + 21, in the column's coordinates.
    EXPECT_EQ(card->geometry(), QRect(-2, 624 + 21 - 29, 212, 58));
    Platform::UI::Testing::click(*card);
    settle();
    // Where selection is not allowed, the test claims no action before `finish()`.
    if (allowed) {
      store.receiveFromView(EventFeature::EventTapped{}, [](auto& s) {
        s.selectedTask.set(std::nullopt);
        s.selectedEvents.set({"e1"});
      });
    }
    store.finish();
    column.hide();
    settle();
  }
}

// The column is 1440 points high for 24 hours, so 15 points are a quarter hour. A drag of 16 snaps
// to 0.25 hours and height 58 + 15 = 73, and one of 31 to 0.5 hours and 88.
TEST_F(EventViewTest, theHandlesResizeOnlyOnceTheDragPassesTenPoints) {
  auto store = makeStore(cardState(timedEvent("e1", wednesdayTen, 1)));
  DayColumn column;
  auto* card = new EventView({.store = store.store(), .dayFrameWidth = 220, .allowsPlannerItemSelection = false},
                             &column);  // owned by the column
  harness().show(column, {220, 1440});
  settle();
  // Two points inside the lower edge, within the handle. It is measured once, before the card
  // grows, so later offsets still count from the press.
  const double bottom = card->height() - 2;
  // A short drag on a handle sends nothing at all.
  mouse(*card, QEvent::MouseButtonPress, {50, 2});
  // From 2 to 10 is a move of 8 points, short of the threshold.
  mouse(*card, QEvent::MouseMove, {50, 10});
  mouse(*card, QEvent::MouseButtonRelease, {50, 10});
  settle();
  // The bottom handle: every change carries the whole translation since the press.
  mouse(*card, QEvent::MouseButtonPress, {50, bottom});
  mouse(*card, QEvent::MouseMove, {50, bottom + 6});
  // The earlier move of 6 sent nothing, yet the action carries the full 16, not the 10 since that
  // move.
  mouse(*card, QEvent::MouseMove, {50, bottom + 16});
  // The first change also stores the starting position and height; the second below leaves them
  // alone, so both are measured from the same start. The position moves by half the growth, 7.5 of
  // 15, because the card hangs from its centre and the top edge must stay put.
  store.receiveFromView(EventFeature::OnBottomDrag{16}, [](auto& s) {
    s.yPositionBeforeResize = s.yPosition;
    s.verticalSizeBeforeResize = 58;
    s.hoursToAdd = 0.25F;
    s.eventHeight = 73;
    s.yPosition += 7.5;
  });
  settle();
  mouse(*card, QEvent::MouseMove, {50, bottom + 31});  // the card grows downwards: its top stays
  store.receiveFromView(EventFeature::OnBottomDrag{31}, [](auto& s) {
    s.hoursToAdd = 0.5F;
    s.eventHeight = 88;
    s.yPosition += 7.5;
  });
  mouse(*card, QEvent::MouseButtonRelease, {50, bottom + 31});
  // Releasing the button is what commits the new length; the drag actions before it just change
  // the card's own state.
  store.receiveFromView(EventFeature::PerformLengthUpdate{EventFeature::EventEdge::bottom});
  settle();
  EXPECT_EQ(card->height(), 88);
  EXPECT_EQ(local->finds.size(), 1U) << "the save asked the local calendars for the event";
  column.hide();
  settle();
}

TEST_F(EventViewTest, snapshotsOfADayColumnInLightAndDark) {
  struct Card {
    const char* title;
    // Hours after 10:00, not the hour of the day: 5.75 puts the dentist at 15:45.
    double startHour, hours;
    std::function<void(EventFeature::State&)> change;
  };
  const Card cards[] = {
      {"Standup", 0, 1, {}},
      {"Design review with the whole product team", 1, 1.5,
       [](auto& s) { Platform::Shared(SharedKeys::selectedEvents).set({s.id}); }},
      {"Vendor call", 2.5, 1,
       [](auto& s) { s.event.attendees = {person("ann@example.com", true, ResponseStatus::needsAction)}; }},
      {"Team lunch", 3.5, 1,
       [](auto& s) { s.event.attendees = {person("ann@example.com", true, ResponseStatus::declined)}; }},
      {"Deep work", 4.5, 1.25, [](auto& s) { s.event.type = ZelCore::EventType::focusTime; }},
      {"Dentist", 5.75, 0.75, [](auto& s) { s.event.type = ZelCore::EventType::outOfOffice; }},
      {"", 6.5, 0.5, {}},
      {"Kickoff", 7, 1, [](auto& s) { s.event.url = "https://meet.google.com/new"; }},
      {"Pairing", 8, 1, [](auto& s) { s.sameStartHourCount = 2; }},
      {"Interview", 8, 1, [](auto& s) { s.sameStartHourCount = 2; s.sameStartHourIndex = 1; s.isDragging = true; }},
  };
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    const std::string label = appearance == ZelCore::Appearance::light ? "light" : "dark";
    SCOPED_TRACE(label);
    Platform::Shared(SharedKeys::selectedEvents).set({});
    // Declared before the column, so the cards are destroyed first and their stores after them.
    std::vector<Platform::Store<EventFeature>> stores;
    DayColumn column;
    auto* day = new QWidget(&column);  // owned by the column; from 09:30 on
    // A lone card starts at x = −2 in its day, so the shift of 4 brings its left edge to 2, inside
    // the column. The 10:00 card, whose top is at 616, lands at 56.
    day->setGeometry(4, -560, 220, 1440);
    int index = 0;
    for (const Card& c : cards) {
      Event event = timedEvent("e" + std::to_string(index++), wednesdayTen.addingTimeInterval(c.startHour * cardHour), c.hours);
      event.title = c.title;
      // `index` has already been raised for this card, so the first, "e0", gets 4285F4 and the
      // second 33B679.
      event.color = index % 2 == 0 ? "33B679" : "4285F4";
      EventFeature::State state = cardState(event);
      if (c.change) c.change(state);
      stores.push_back(Platform::makeStore<EventFeature>(state));
      new EventView({.store = stores.back(), .dayFrameWidth = 220}, day);  // owned by the day
    }
    Vorna::Theme::setAppearance(column, appearance);
    harness().show(column, {220, 580});
    settle();
    harness().snapshot(column, "event-cards-" + label);
    column.hide();
    settle();
  }
}
