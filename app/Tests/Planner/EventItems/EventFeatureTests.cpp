/*
 * Drives EventFeature through a card's resize, save, selection, drag and reload, comparing the
 * state after each action and what the calendar controls were asked. A resize has two stages: edge
 * drags turn a distance into hoursToAdd, then PerformLengthUpdate turns those hours into new
 * dates. A Google card changes its event at once and gets the old one back if the save fails,
 * while a local card looks up the stored occurrence and saves one bound of that. Recorders and
 * shared values outlive a table row, so the loops and later steps reset what they check.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/EventUtils/EventDates.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Planner/EventItems/EventFeature.hpp"
#include "app/Tests/Data/Calendar/AppleCalendarControlTestSupport.hpp"
#include "app/Tests/Planner/EventItems/EventItemsTestSupport.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/Shared/Shared.hpp"

using Vorna::EventFeature;
using Feature = EventFeature;
using Edge = EventFeature::EventEdge;
using ZelCore::Event;
using namespace Vorna::EventItemsTesting;
namespace SharedKeys = Vorna::SharedKeys;
using G = Vorna::GoogleCalendarEventField;
using K = Vorna::EKEventField;

namespace {

constexpr double minute = 60;
constexpr double hour = 3600;
// Wednesday 12 June 2024, 10:00 in Berlin, the fixture's zone.
const Platform::Date tenOClock = Platform::Testing::utc(2024, 6, 12, 8);

// The message must match in full and be logged as an error. The literal <private> belongs to it,
// so the error's own text must not appear in the log.
bool logged(const Platform::LogRecorder& log, const std::string& message) {
  for (const Platform::LogEntry& entry : log.entries("EventFeature")) {
    if (entry.message == message && entry.level == Platform::LogLevel::error) return true;
  }
  return false;
}

// The fixture owns both recorders and lends them to the stores, so a test can set failures
// beforehand and still read the calls after a store is gone. The base supplies a file-backed local
// calendar, used by the series test.
struct EventFeatureTest : Vorna::Testing::AppleCalendarControlTest {
  std::shared_ptr<RecordingLocalCalendar> local = std::make_shared<RecordingLocalCalendar>();
  std::shared_ptr<GoogleUpdates> google = std::make_shared<GoogleUpdates>();

  Platform::TestStore<Feature> makeStore(Feature::State state) {
    return testStore<Feature>(std::move(state), [this](Platform::DependencyValues& deps) {
      deps.set<Vorna::AppleCalendarControlKey>(local);
      deps.set<Vorna::GoogleCalendarControlKey>(recordingGoogleControl(google));
    });
  }
  // Reads the shared warning at the moment of the call, so effects must have finished first; no
  // title means no warning is shown.
  static std::optional<std::string> warningTitle() {
    const auto shown = Platform::Shared(SharedKeys::warning).value();
    return shown ? std::optional(shown->title) : std::nullopt;
  }
};

}  // namespace

TEST_F(EventFeatureTest, anEdgeDragMovesInWholeQuarterHoursAndNeverBelowAQuarterHour) {
  struct Row {
    const char* name;
    Edge edge;
    float translation;
    double hourHeight;
    // The change in length, not in the position of the edge, which is why the top edge has the
    // opposite sign to its translation.
    float hoursToAdd;
  };
  // A quarter hour is a quarter of hourHeight: 15 at 60, 20 at 80. Steps are cut toward zero, so
  // 44 gives two and -14 none. The event lasts two hours, so the change stops at 0.25 - 2 = -1.75
  // however far the edge is pulled.
  const Row rows[] = {
      {"bottom: just short of a step", Edge::bottom, 14.9F, 60, 0},
      {"bottom: one step", Edge::bottom, 15, 60, 0.25F},
      {"bottom: two steps, truncated", Edge::bottom, 44, 60, 0.5F},
      {"bottom: up, not a full step", Edge::bottom, -14, 60, 0},
      {"bottom: up one step", Edge::bottom, -16, 60, -0.25F},
      {"bottom: a taller hour", Edge::bottom, 39, 80, 0.25F},
      {"bottom: far above the top stops a quarter hour after the start", Edge::bottom, -200, 60, -1.75F},
      {"top: up lengthens", Edge::top, -16, 60, 0.25F},
      {"top: down shortens", Edge::top, 16, 60, -0.25F},
      {"top: far below the end stops a quarter hour before it", Edge::top, 200, 60, -1.75F},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Feature::State initial = cardState(timedEvent("e", tenOClock, 2), row.hourHeight);
    auto store = makeStore(initial);
    const Feature::Action drag = row.edge == Edge::bottom ? Feature::Action(Feature::OnBottomDrag{row.translation})
                                                          : Feature::Action(Feature::OnTopDrag{row.translation});
    store.send(drag, [&](Feature::State& s) {
      // The first change of a drag stores the place and height it began with, even when it is too
      // small to make a step.
      s.yPositionBeforeResize = initial.yPosition;
      s.verticalSizeBeforeResize = initial.eventHeight;
      s.hoursToAdd = row.hoursToAdd;
      // A top drag changes only hoursToAdd; expecting no new height or position for it is part of
      // the test.
      if (row.edge == Edge::bottom) {
        // The bottom edge grows the card from the height at the drag's first change.
        s.eventHeight = initial.eventHeight + static_cast<double>(row.hoursToAdd) * row.hourHeight;
        // The offset depends on the height, so the new height has to be set first.
        s.yPosition = Vorna::EventUtils::gridOffset(initial.effectiveStartDate, s.eventHeight, row.hourHeight);
      }
    });
  }
}

TEST_F(EventFeatureTest, everyChangeOfOneDragIsMeasuredFromItsFirstChange) {
  Feature::State initial = cardState(timedEvent("e", Platform::Testing::utc(2024, 6, 12, 7, 30, 45), 1));
  // Guards the numbers below, which all start from a height of 58 for one hour.
  ASSERT_EQ(initial.eventHeight, 58);
  auto store = makeStore(initial);
  store.send(Feature::OnBottomDrag{32}, [](Feature::State& s) {
    s.yPositionBeforeResize = s.yPosition;
    s.verticalSizeBeforeResize = 58;
    s.hoursToAdd = 0.5F;
    s.eventHeight = 88;
    s.yPosition = 44 + 9.5 * 60 - 5;  // 09:30 in Berlin; the seconds do not count
  });
  // Measured from the original 58, one step gives 58 + 15 = 73. Adding to the previous change
  // would give 103.
  store.send(Feature::OnBottomDrag{15}, [](Feature::State& s) {
    s.hoursToAdd = 0.25F;
    s.eventHeight = 73;
    s.yPosition = 36.5 + 9.5 * 60 - 5;
  });
  // 31 upward is two whole steps, so half an hour is added; the height and position left by the
  // bottom drag stay as they are.
  store.send(Feature::OnTopDrag{-31}, [](Feature::State& s) { s.hoursToAdd = 0.5F; });
}

TEST_F(EventFeatureTest, aGoogleCardShowsItsNewBoundAtOnceAndSendsBothBoundsTellingNobody) {
  struct Row {
    const char* name;
    Edge edge;
    float hoursToAdd;
    Platform::Date start, end;
  };
  const Row rows[] = {
      {"bottom, three quarters later", Edge::bottom, 0.75F, tenOClock, tenOClock.addingTimeInterval(hour + 45 * minute)},
      {"top, half an hour earlier", Edge::top, 0.5F, tenOClock.addingTimeInterval(-30 * minute),
       tenOClock.addingTimeInterval(hour)},
      {"a drag that never reached a step still saves", Edge::bottom, 0, tenOClock, tenOClock.addingTimeInterval(hour)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The recorder serves all rows, and the count below must be this row's alone.
    google->calls.clear();
    Feature::State initial = cardState(timedEvent("g1", tenOClock, 1, googleAccount()));
    initial.hoursToAdd = row.hoursToAdd;
    auto store = makeStore(initial);
    store.send(Feature::PerformLengthUpdate{row.edge}, [&](Feature::State& s) {
      // Expected from the send itself, so the card shows its new dates before the control has
      // answered.
      s.event.startDate = row.start;
      s.event.endDate = row.end;
    });
    store.finish();
    ASSERT_EQ(google->calls.size(), 1U);
    EXPECT_EQ(google->calls[0], (GoogleUpdates::Call{"ann@example.com", "primary", "g1",
                                                     {{G::StartDate{row.start}}, {G::EndDate{row.end}}}, "none"}));
    EXPECT_EQ(warningTitle(), std::nullopt);
  }
}

TEST_F(EventFeatureTest, aFailedGoogleSaveIsShownAndTheCardGetsItsDatesBack) {
  for (const bool throws : {true, false}) {
    SCOPED_TRACE(throws ? "the control throws" : "the control answers false");
    // Without this the warning of the first round would satisfy the check in the second.
    Platform::Shared(SharedKeys::warning).set(std::nullopt);
    // The control looks at the failure before the answer, so it must be null in the second round
    // for the false to be returned.
    google->failure = throws ? std::make_exception_ptr(std::runtime_error("offline")) : nullptr;
    google->answer = false;
    const Platform::LogRecorder log;
    Feature::State initial = cardState(timedEvent("g1", tenOClock, 1, googleAccount()));
    initial.hoursToAdd = 0.5F;
    const Event before = initial.event;
    auto store = makeStore(initial);
    store.send(Feature::PerformLengthUpdate{Edge::bottom},
               [&](Feature::State& s) { s.event.endDate = tenOClock.addingTimeInterval(1.5 * hour); });
    // The whole earlier event comes back through an action of its own, which undoes the end date
    // shown too early.
    store.receive(Feature::UpdateEventInfo{before}, [&](Feature::State& s) { s.event = before; });
    EXPECT_EQ(warningTitle(), "Error updating event");
    EXPECT_TRUE(logged(log, "Error updating event length: <private>"));
  }
}

TEST_F(EventFeatureTest, aLocalSaveMovesTheStoredOccurrenceAndLeavesTheCardsEventAlone) {
  struct Row {
    const char* name;
    Edge edge;
    float hoursToAdd;
    K expected;
  };
  // The store holds the event an hour earlier than the card shows it: the store's copy counts.
  const Platform::Date stored = tenOClock.addingTimeInterval(-hour);
  const Row rows[] = {
      {"top, half an hour earlier", Edge::top, 0.5F, K{K::StartDate{stored.addingTimeInterval(-30 * minute)}}},
      {"bottom, a quarter later", Edge::bottom, 0.25F, K{K::EndDate{stored.addingTimeInterval(75 * minute)}}},
      {"bottom, never shorter than a quarter hour", Edge::bottom, -0.75F,
       K{K::EndDate{stored.addingTimeInterval(15 * minute)}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    local->updates.clear();
    local->finds.clear();
    Event card = timedEvent("l1", tenOClock, 1);
    // The original start identifies the occurrence, so the lookup still uses 10:00 although the
    // stored copy now begins at 09:00.
    card.originalStartTime = tenOClock;
    Event held = card;
    held.startDate = stored;
    held.endDate = stored.addingTimeInterval(hour);
    local->stored = held;
    Feature::State initial = cardState(card);
    initial.hoursToAdd = row.hoursToAdd;
    auto store = makeStore(initial);
    // No change is expected: unlike a Google card, a local one keeps its event as it was when the
    // save is sent.
    store.send(Feature::PerformLengthUpdate{row.edge});
    store.finish();
    EXPECT_EQ(local->finds, (std::vector<std::pair<std::string, std::optional<Platform::Date>>>{{"local-l1", tenOClock}}));
    // Only the bound that was dragged is written, and the span limits the save to this occurrence.
    EXPECT_EQ(local->updates, (std::vector<RecordingLocalCalendar::Update>{
                                  {"local-l1", {row.expected}, tenOClock, Platform::CalendarSpan::thisEvent}}));
  }
}

TEST_F(EventFeatureTest, aLocalSaveTheStoreRefusesIsShownAndAnEventItNoLongerHasIsLeftAlone) {
  const Platform::LogRecorder log;
  local->stored = timedEvent("l1", tenOClock, 1);
  local->updateFailure = std::make_exception_ptr(std::runtime_error("read-only"));
  Feature::State initial = cardState(timedEvent("l1", tenOClock, 1));
  initial.hoursToAdd = 0.25F;
  {
    auto store = makeStore(initial);
    store.send(Feature::PerformLengthUpdate{Edge::bottom});
  }
  EXPECT_EQ(warningTitle(), "Error updating event");
  EXPECT_TRUE(logged(log, "Error saving new event length: <private>"));

  Platform::Shared(SharedKeys::warning).set(std::nullopt);
  // With nothing stored the lookup comes back empty and no update may follow. The update failure
  // is still set, so a stray save would also bring the warning back.
  local->stored.reset();
  local->updates.clear();
  auto store = makeStore(initial);
  store.send(Feature::PerformLengthUpdate{Edge::top});
  store.finish();
  EXPECT_TRUE(local->updates.empty());
  EXPECT_EQ(warningTitle(), std::nullopt);
}

TEST_F(EventFeatureTest, resizingTheTenthOccurrenceOfALocalSeriesChangesOnlyTheTenth) {
  // Goes through a real calendar file rather than the recorder, so that the series itself can be
  // read again after the save.
  put("personal", "daily.ics", Vorna::Testing::vcalendar(Vorna::Testing::vevent("daily", tenOClock, 1, "RRULE:FREQ=DAILY;COUNT=12\r\n")));
  const auto series = run(control().eventsInRange(tenOClock, tenOClock.addingTimeInterval(12 * 24 * hour)));
  ASSERT_EQ(series.size(), 12U);
  const Event tenth = series[9];
  // Indexes start at zero, so the tenth occurrence begins nine days after the first, on 21 June.
  ASSERT_EQ(tenth.originalStartTime, tenOClock.addingTimeInterval(9 * 24 * hour));
  auto store = testStore<Feature>(cardState(tenth), [this](Platform::DependencyValues& deps) {
    deps.set<Vorna::AppleCalendarControlKey>(shared());
  });
  // At 60 an hour, 30 is half an hour. The position grows by 15, half the added height, because
  // gridOffset includes half of the card's height.
  store.send(Feature::OnBottomDrag{30}, [](Feature::State& s) {
    s.yPositionBeforeResize = s.yPosition;
    s.verticalSizeBeforeResize = s.eventHeight;
    s.hoursToAdd = 0.5F;
    s.eventHeight += 30;
    s.yPosition += 15;
  });
  store.send(Feature::PerformLengthUpdate{Edge::bottom});
  store.finish();
  const auto after = run(control().eventsInRange(tenOClock, tenOClock.addingTimeInterval(12 * 24 * hour)));
  // Still twelve: the longer tenth occurrence must replace the old one, not stand beside it.
  ASSERT_EQ(after.size(), 12U);
  for (std::size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(after[i].endDate.timeIntervalSince(after[i].startDate), i == 9 ? 1.5 * hour : hour);
  }
}

TEST_F(EventFeatureTest, aClickSelectsOnlyThisEventAndADragMarksItByItsProvidersId) {
  // A task and two other events are selected beforehand, so the click has something to clear and
  // replace.
  Platform::Shared(SharedKeys::selectedTask).set(std::string("task-1"));
  Platform::Shared(SharedKeys::selectedEvents).set(std::vector<std::string>{"other", "more"});
  auto googleCard = makeStore(cardState(timedEvent("g1", tenOClock, 1, googleAccount())));
  googleCard.send(Feature::EventTapped{}, [](Feature::State& s) {
    s.selectedTask.set(std::nullopt);
    s.selectedEvents.set({"g1"});
  });
  googleCard.send(Feature::OnDrag{}, [](Feature::State& s) {
    s.isDragging = true;
    s.draggedEvents.set({"g1"});
  });
  // Sent without an expected change, so this action must leave the state untouched.
  googleCard.send(Feature::UpdateWeekDays{});
  googleCard.send(Feature::Binding::set<&Feature::State::indentationIndex>(2),
                  [](Feature::State& s) { s.indentationIndex = 2; });
  googleCard.finish();

  auto localCard = makeStore(cardState(timedEvent("l1", tenOClock, 1)));
  localCard.send(Feature::OnDrag{}, [](Feature::State& s) {
    s.isDragging = true;
    // A local event is marked by its eventID, where the Google card above used its plain id.
    s.draggedEvents.set({"local-l1"});
  });
}

TEST_F(EventFeatureTest, aReloadTakesTheStoresCopyOfTheOccurrenceWhenTheStoreHasOne) {
  Event card = timedEvent("l1", tenOClock, 1);
  card.originalStartTime = tenOClock;
  Event renamed = card;
  renamed.title = "Renamed elsewhere";
  local->stored = renamed;
  {
    auto store = makeStore(cardState(card));
    store.send(Feature::UpdateEventPlannerFeature{});
    store.receive(Feature::UpdateEventInfo{renamed}, [&](Feature::State& s) { s.event = renamed; });
  }
  EXPECT_EQ(local->finds.back(), (std::pair<std::string, std::optional<Platform::Date>>{"local-l1", tenOClock}));
  // With no stored copy the reload sends no UpdateEventInfo, so the card keeps the event it has.
  local->stored.reset();
  auto store = makeStore(cardState(card));
  store.send(Feature::UpdateEventPlannerFeature{});
  store.finish();
}

TEST(EventFeatureSteps, theShortestChangeKeepsAQuarterHourAndNeverShortensAShorterEvent) {
  struct Row {
    float hours, change;
  };
  // The result is 0.25 minus the length, cut toward zero to whole quarters. For 40 minutes that is
  // -0.4167, cut to -0.25, which leaves 25 minutes. Events of a quarter hour or less, even a
  // negative length, give zero instead of growing. Quarters are exact in a float, so plain
  // equality is enough.
  for (const Row row : {Row{2, -1.75F}, Row{1, -0.75F}, Row{0.6666667F, -0.25F}, Row{0.25F, 0}, Row{0.1F, 0}, Row{-1, 0}}) {
    SCOPED_TRACE(row.hours);
    EXPECT_EQ(Feature::shortestChange(row.hours), row.change);
  }
  EXPECT_EQ(Feature::quarterHours(15, 0), 0) << "no hour height, no steps";
  // An infinite translation has no whole number of steps, so it counts as no movement.
  EXPECT_EQ(Feature::quarterHours(std::numeric_limits<float>::infinity(), 60), 0);
}
