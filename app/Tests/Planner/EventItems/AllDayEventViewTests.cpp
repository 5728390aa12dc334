/*
 * Checks how all-day event cards look and respond, mostly by asking AllDayEventView::look for the
 * values a card would paint with, and once by clicking a real card bound to a test store. Small
 * builders make an event between local midnights and place it on one day, so each table row varies
 * just the day, attendees or pointer. The fixture sets the process time zone and the first
 * displayed day, which the dates and the title rule depend on, so dates must be built inside a
 * test body. A closing test lays several events out as a strip and takes a snapshot in each
 * appearance.
 */
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QPainter>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Planner/EventItems/AllDayEventView.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/Planner/EventItems/EventItemsTestSupport.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/UITesting.hpp"

using Vorna::AllDayEventView;
using Vorna::EventFeature;
using Vorna::Testing::harness;
using ZelCore::Event;
using ZelCore::ResponseStatus;
using Fill = AllDayEventView::Fill;
using namespace Vorna::EventItemsTesting;
namespace SharedKeys = Vorna::SharedKeys;

namespace {

constexpr double allDayDay = 86400;

// The status defaults to accepted because an organizer or creator is judged here by the self flag,
// not by an answer.
ZelCore::Participant someone(std::string email, bool isSelf, ResponseStatus status = ResponseStatus::accepted) {
  return ZelCore::Participant(std::nullopt, std::nullopt, email, email, isSelf, status);
}

// Midnight of a day of June 2024 in the process zone.
Platform::Date midnight(int day) {
  Platform::DateComponents c;
  c.year = 2024;
  c.month = 6;
  c.day = day;
  // The zone is read when this runs, so a date made before the fixture sets the zone would be
  // midnight somewhere else. The result is dereferenced unchecked, so the day must be one the
  // calendar can build.
  return *Platform::Calendar::current().dateFrom(c);
}

// The end is exclusive: midnight(12) to midnight(13) covers 12 June alone. The zero hours passed
// on are a placeholder, overwritten by the real end. Events made here share the id "a1", which the
// selection tests rely on.
Event allDayEvent(Platform::Date start, Platform::Date end,
                  ZelCore::CalendarSource source = ZelCore::CalendarSource::appleCalendar()) {
  Event made = timedEvent("a1", start, 0, std::move(source));
  made.endDate = end;
  made.isAllDay = true;
  made.title = "Conference";
  return made;
}

// The card of `event` standing on `day`, 32 high as in the all-day strip.
EventFeature::State onDay(Event event, Platform::Date day) {
  // cardState puts the card on the day the event starts, with the height of a timed card; both are
  // replaced here so that later days of a long event can be shown too.
  EventFeature::State state = cardState(std::move(event));
  state.date = day;
  state.eventHeight = 32;
  return state;
}

// Gives the cards an opaque themed ground, since their fills are partly transparent and a snapshot
// would otherwise depend on what lies beneath. The colour is resolved at each paint, so it follows
// an appearance set on the strip later.
class Strip final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Vorna::Theme::resolve(ZelCore::DesignColor::background(), this));
  }
};

struct AllDayEventViewTest : Platform::FeatureTest {
  explicit AllDayEventViewTest(const char* zone = "Europe/Berlin") {
    Vorna::loadEnglishStrings();
    Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier(zone));
    // Must come after the zone is set, because midnight reads that zone. Monday 10 June becomes
    // the first displayed day unless a test sets another.
    Platform::Shared(SharedKeys::displayStartDate).set(midnight(10));
  }
  // The zone belongs to the whole process, so it is handed back for tests that run later.
  ~AllDayEventViewTest() override { Platform::TimeZone::setProcessDefault(std::nullopt); }
  // Alternates the event loop and the harness for a fixed three rounds, so that work one of them
  // leaves for the other still gets its turn.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      loop.runUntilIdle();
      harness().settle();
    }
  }
};

}  // namespace

TEST_F(AllDayEventViewTest, theCardsOfAnEventRoundOnlyItsEndsAndShowItsTitleWhereItBeginsOrTheWeekDoes) {
  struct Row {
    const char* name;
    Event event;
    int day;           // of June
    int displayStart;  // of June
    bool first, last, details;
  };
  // With the exclusive end on the 15th, the cards stand on 12, 13 and 14 June.
  const Event threeDays = allDayEvent(midnight(12), midnight(15));
  const Event ragged = allDayEvent(midnight(12), midnight(14).addingTimeInterval(10 * 3600));
  const Row rows[] = {
      {"a one-day event", allDayEvent(midnight(12), midnight(13)), 12, 10, true, true, true},
      {"three days: the first", threeDays, 12, 10, true, false, true},
      {"three days: the middle shows only the tint", threeDays, 13, 10, false, false, false},
      {"three days: the middle on the first shown day", threeDays, 13, 13, false, false, true},
      {"three days: the last", threeDays, 14, 10, false, true, false},
      {"an end not at midnight: its day before is the last", ragged, 13, 10, false, true, false},
      {"an end not at midnight: its own day is square", ragged, 14, 10, false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Set in each row because the value is shared and would carry over: the middle day shows its
    // title when the display starts on the 13th, but not when it starts on the 10th.
    Platform::Shared(SharedKeys::displayStartDate).set(midnight(row.displayStart));
    const auto look = AllDayEventView::look(onDay(row.event, midnight(row.day)), false);
    EXPECT_EQ(look.isFirstDay, row.first);
    EXPECT_EQ(look.isLastDay, row.last);
    EXPECT_EQ(look.showsDetails, row.details);
    EXPECT_EQ(look.leadingRadius, row.first ? 4 : 0);
    EXPECT_EQ(look.trailingRadius, row.last ? 4 : 0);
    // Only the last card leaves a gap, so the cards of neighbouring days meet and read as one bar.
    EXPECT_EQ(look.trailingGap, row.last ? 4 : 0);
    // Two less than the eventHeight of 32 that onDay gives the state.
    EXPECT_EQ(look.height, 30);
  }
}

// The zone goes through the base constructor so that the first displayed day is computed in it as
// well.
struct FarEastAllDayTest : AllDayEventViewTest {
  FarEastAllDayTest() : AllDayEventViewTest("Pacific/Kiritimati") {}
};

TEST_F(FarEastAllDayTest, aGoogleAllDayEventKeepsItsDatesInAZoneFourteenHoursAhead) {
  // Google's 12 June to 13 June (exclusive) arrives as noon UTC anchors, 02:00 the next day here.
  const Platform::Date start = Vorna::EventUtils::allDayAnchor({2024, 6, 12});
  const Platform::Date end = Vorna::EventUtils::allDayAnchor({2024, 6, 13});
  const Event google = allDayEvent(start, end, googleAccount());
  const auto onTwelfth = AllDayEventView::look(onDay(google, midnight(12)), false);
  EXPECT_TRUE(onTwelfth.isFirstDay);
  EXPECT_TRUE(onTwelfth.isLastDay);
  // Read in the local zone, the anchors would be 02:00 on the 13th and 02:00 on the 14th, which
  // would make the 13th both first and last day. These checks rule that out.
  const auto onThirteenth = AllDayEventView::look(onDay(google, midnight(13)), false);
  EXPECT_FALSE(onThirteenth.isFirstDay);
  EXPECT_FALSE(onThirteenth.isLastDay);
}

TEST_F(AllDayEventViewTest, invitationsTintNeutrallyUnlessTheUserMadeThemAndTheSelectionFillsTheCard) {
  struct Row {
    const char* name;
    // Empty means the state stays as built; it is tested before the call because calling an empty
    // std::function throws.
    std::function<void(EventFeature::State&)> change;
    bool hovering;
    Fill fill;
    double opacity;
    bool unanswered, declined;
  };
  const Row rows[] = {
      {"an ordinary event", {}, false, Fill::event, 0.2, false, false},
      {"an ordinary event under the pointer", {}, true, Fill::event, 0.4, false, false},
      {"an unanswered invitation, hovered or not",
       [](auto& s) { s.event.attendees = {someone("ann@example.com", true, ResponseStatus::needsAction)}; }, true,
       Fill::border, 0.2, true, false},
      {"one the user organises is no invitation",
       [](auto& s) {
         s.event.attendees = {someone("ann@example.com", true, ResponseStatus::needsAction)};
         // The user's own answer is still missing here; the organizer carrying the self flag is
         // what turns the invitation into an ordinary event.
         s.event.organizer = someone("ann@example.com", true);
       },
       false, Fill::event, 0.2, false, false},
      {"one the user created neither",
       [](auto& s) {
         s.event.attendees = {someone("ann@example.com", true, ResponseStatus::needsAction)};
         s.event.creator = someone("ann@example.com", true);
       },
       false, Fill::event, 0.2, false, false},
      {"declined", [](auto& s) { s.event.attendees = {someone("ann@example.com", true, ResponseStatus::declined)}; },
       false, Fill::border, 0.2, false, true},
      {"selected, even when declined",
       [](auto& s) {
         s.event.attendees = {someone("ann@example.com", true, ResponseStatus::declined)};
         // Selection goes by the event's id. It overrides the border fill and raises the opacity
         // to 1, yet the card still counts as declined.
         s.selectedEvents.set({"a1"});
       },
       false, Fill::event, 1, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The selection is shared between states, so it is emptied before each row's state is built.
    Platform::Shared(SharedKeys::selectedEvents).set({});
    EventFeature::State state = onDay(allDayEvent(midnight(12), midnight(13)), midnight(12));
    if (row.change) row.change(state);
    const auto look = AllDayEventView::look(state, row.hovering);
    EXPECT_EQ(look.fill, row.fill);
    EXPECT_DOUBLE_EQ(look.fillOpacity, row.opacity);
    EXPECT_EQ(look.isUnansweredInvitation, row.unanswered);
    EXPECT_EQ(look.isDeclined, row.declined);
  }
  // One state covers three independent rules: the type brings the gift, the empty title the
  // placeholder, and dragging halves the opacity of the whole card.
  EventFeature::State birthday = onDay(allDayEvent(midnight(12), midnight(13)), midnight(12));
  birthday.event.type = ZelCore::EventType::birthday;
  birthday.event.title.clear();
  birthday.isDragging = true;
  const auto look = AllDayEventView::look(birthday, false);
  EXPECT_TRUE(look.showsGift);
  EXPECT_TRUE(look.showsPlaceholder);
  EXPECT_EQ(look.opacity, 0.5);
}

TEST_F(AllDayEventViewTest, aClickSelectsTheEventOnlyWhereTheHostAllowsIt) {
  for (const bool allowed : {true, false}) {
    SCOPED_TRACE(allowed ? "allowed" : "not allowed");
    auto store = testStore<EventFeature>(onDay(allDayEvent(midnight(12), midnight(13)), midnight(12)));
    AllDayEventView card({.store = store.store(), .allowsPlannerItemSelection = allowed});
    harness().show(card, {220, 30});
    settle();
    EXPECT_EQ(card.sizeHint().height(), 30);
    Platform::UI::Testing::click(card);
    settle();
    if (allowed) store.receiveFromView(EventFeature::EventTapped{}, [](auto& s) { s.selectedEvents.set({"a1"}); });
    // When selection is not allowed no action is awaited above, so this is where an unexpected one
    // would have to show up.
    store.finish();
    card.hide();
    settle();
  }
}

TEST_F(AllDayEventViewTest, snapshotsOfAnAllDayStripInLightAndDark) {
  struct Line {
    Event event;
    std::vector<int> days;  // of June, one card each
    std::function<void(EventFeature::State&)> change;
  };
  Event birthday = allDayEvent(midnight(10), midnight(11));
  birthday.title = "Ada's birthday";
  birthday.type = ZelCore::EventType::birthday;
  birthday.color = "E67C73";
  Event trip = allDayEvent(midnight(11), midnight(14));
  trip.title = "Trip to Lisbon";
  trip.color = "33B679";
  Event invitation = allDayEvent(midnight(13), midnight(15));
  invitation.title = "Offsite";
  invitation.attendees = {someone("ann@example.com", true, ResponseStatus::needsAction)};
  Event untitled = allDayEvent(midnight(15), midnight(16));
  untitled.title.clear();
  Event selected = allDayEvent(midnight(10), midnight(12));
  // The other events share "a1", so this one needs its own id to be the only one selected.
  selected.id = "chosen";
  selected.title = "Hackathon";
  const std::vector<Line> lines = {{birthday, {10}, {}},
                                   {trip, {11, 12, 13}, {}},
                                   {invitation, {13, 14}, {}},
                                   {untitled, {15}, {}},
                                   {selected, {10, 11}, [](auto& s) { s.selectedEvents.set({"chosen"}); }}};
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    const std::string label = appearance == ZelCore::Appearance::light ? "light" : "dark";
    SCOPED_TRACE(label);
    // The light round leaves "chosen" in the shared selection, so the dark round must clear it to
    // start alike.
    Platform::Shared(SharedKeys::selectedEvents).set({});
    // Declared before the strip so that it is destroyed after it, and the cards go before their
    // stores.
    std::vector<Platform::Store<EventFeature>> stores;
    Strip strip;
    constexpr int dayWidth = 110;
    int row = 0;
    for (const Line& line : lines) {
      for (const int day : line.days) {
        EventFeature::State state = onDay(line.event, midnight(day));
        if (line.change) line.change(state);
        stores.push_back(Platform::makeStore<EventFeature>(state));
        auto* card = new AllDayEventView({.store = stores.back()}, &strip);  // owned by the strip
        // Each day is a column from 10 June and each event a row of 32 with a margin of 1 above
        // and below. The trip on the 12th, in row 1, stands at x 220 and y 33.
        card->setGeometry((day - 10) * dayWidth, row * 32 + 1, dayWidth, 30);
      }
      ++row;
    }
    Vorna::Theme::setAppearance(strip, appearance);
    harness().show(strip, {6 * dayWidth, row * 32 + 2});
    settle();
    harness().snapshot(strip, "all-day-cards-" + label);
    strip.hide();
    settle();
  }
}
