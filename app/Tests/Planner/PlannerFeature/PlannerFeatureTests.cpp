/*
 * Checks the planner as a whole: the week it shows, moving between dates, opening and closing the
 * two editors, calendar access and the busy times of selected people. Tests usually put values
 * under shared keys, build a store, send an action and state the expected change, then receive the
 * actions that follow. A change made through a shared handle after the store was made has to be
 * repeated in the next expectation. Calls to the tracker and the calendar control go to one common
 * log, whose entries a test reads after the store has finished.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/DragKeys.hpp"
#include "app/Sources/Data/Models/PlannerKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Planner/PlannerFeature/PlannerFeature.hpp"
#include "app/Tests/Data/TaskOperations/TaskStoreTestSupport.hpp"
#include "app/Tests/TaskEditor/TaskEditorTestCalendar.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Feature/FeatureTest.hpp"

namespace Vorna::Testing {
namespace {

using F = PlannerFeature;
using State = F::State;

// Notes the request in the log and answers with `grants`, which a test may change through the
// fixture before it sends the action. Access is refused unless a test says otherwise.
struct FakeCalendarControl final : AppleCalendarControl {
  std::shared_ptr<CallLog> log;
  bool grants = false;
  explicit FakeCalendarControl(std::shared_ptr<CallLog> calls) : AppleCalendarControl(false), log(std::move(calls)) {}
  Platform::Async<bool> requestAccess() const override {
    log->add("calendar access");
    co_return grants;
  }
};

// Writes both kinds of tracking to the log under different prefixes, so a comparison of the whole
// log also catches an unexpected event. `log` must be set before the first call, as `install`
// does.
struct ScreenTracker final : AppTracker {
  std::shared_ptr<CallLog> log;
  void trackEvent(Event event, const Properties&) const override { log->add("event " + std::string(rawValue(event))); }
  void trackScreen(View view) const override { log->add("screen " + std::string(rawValue(view))); }
};

ZelCore::Event event(std::string id) {
  ZelCore::Event e;
  e.id = std::move(id);
  e.title = "Standup";
  return e;
}

// A task without dates unless they are given. `timed` tells whether the start has a time of day or
// stands for the day alone.
ZelCore::TaskDo task(std::string id, std::optional<Platform::Date> start = std::nullopt,
                     std::optional<Platform::Date> end = std::nullopt, bool timed = false) {
  ZelCore::TaskDo::Fields fields;
  fields.id = std::move(id);
  fields.title = "Write the report";
  fields.startDate = start;
  fields.endDate = end;
  fields.startDateIncludesTime = timed;
  return ZelCore::TaskDo(std::move(fields));
}

// The email is kept just as given, spaces and capitals included, which the availability test
// relies on.
GooglePersonSuggestion person(std::string name, std::string email) {
  return {.displayName = std::move(name), .email = std::move(email), .photoURL = std::nullopt};
}

struct PlannerFeatureTest : Platform::FeatureTest {
  // Wednesday 12 March 2025, 15:30 in Berlin.
  Platform::Date now = berlinTime(2025, 3, 12, 15, 30);
  std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
  // Must stay declared after `log`, because members are initialised in the order of their
  // declaration and this one is built from it.
  std::shared_ptr<FakeCalendarControl> calendars = std::make_shared<FakeCalendarControl>(log);

  PlannerFeatureTest() {
    Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier("Europe/Berlin"));
    // The locale is fixed because it decides the first day of the week; one test switches it row
    // by row, and the destructor takes it back.
    Platform::Locale::setProcessDefault(Platform::Locale("en_US"));
    // States made by the test itself read the same "now" as the store's.
    auto values = Platform::DependencyValues::processDefault();
    install(values);
    Platform::DependencyValues::setProcessDefault(values);
  }
  ~PlannerFeatureTest() override {
    Platform::TimeZone::setProcessDefault(std::nullopt);
    Platform::Locale::setProcessDefault(std::nullopt);
  }
  // Serves both the process defaults and each store, so that states made by hand and states inside
  // a store see the same clock, tracker and calendar control. The date generator reads `now` on
  // each call rather than keeping a copy.
  void install(Platform::DependencyValues& values) const {
    auto tracker = std::make_shared<ScreenTracker>();
    tracker->log = log;
    values.set<AppTrackerKey>(tracker);
    values.set<AppleCalendarControlKey>(calendars);
    values.set<Platform::DateKey>(Platform::DateGenerator([this] { return now; }));
  }
  // For tests that need a state prepared beforehand, such as one with editors already open; the
  // overload below starts from a plain one.
  Platform::TestStore<F> planner(State initial) {
    return testStore<F>(std::move(initial), [this](Platform::DependencyValues& deps) { install(deps); });
  }
  Platform::TestStore<F> planner() { return planner(State(std::nullopt, 60)); }
};

TEST_F(PlannerFeatureTest, ANewStateCarriesTheSharedKeysAndStartsItsOwnFieldsEmpty) {
  const Platform::Date start = berlinTime(2025, 3, 9);
  // The values are written before the state exists and read through it afterwards, so they can
  // have come only through the keys.
  Platform::Shared(SharedKeys::displayStartDate).set(start);
  Platform::Shared(SharedKeys::displayEndDate).set(berlinTime(2025, 3, 15));
  Platform::Shared(SharedKeys::selectedDate).set(now);
  Platform::Shared(SharedKeys::selectedEvents).set({"E1"});
  Platform::Shared(SharedKeys::selectedTask).set(std::string("T1"));
  const State state(std::nullopt, 60);
  EXPECT_EQ(state.displayStartDate.value(), start);
  EXPECT_EQ(state.displayEndDate.value(), berlinTime(2025, 3, 15));
  EXPECT_EQ(state.selectedDate.value(), now);
  EXPECT_EQ(state.selectedEvents.value(), std::vector<std::string>{"E1"});
  EXPECT_EQ(state.selectedTask.value(), "T1");
  // Nothing has been stored for the layout, the default calendar or the meeting people, so these
  // show what their keys start with.
  EXPECT_EQ(state.plannerLayout.value(), PlannerLayout::week);
  EXPECT_EQ(state.defaultCalendarID.value(), std::nullopt);
  EXPECT_TRUE(state.plannerMeetingContext.value().selectedPeople.empty());
  EXPECT_FALSE(state.eventEditorState || state.taskEditorState || state.showEventEditorSheet || state.showTaskEditorSheet);
  EXPECT_FALSE(state.isSearchingPlannerPeople || state.isReauthenticatingPlannerGoogle);
  EXPECT_EQ(state.hourHeight, 60);

  // The day column: on the current instant, its header empty, its rows at their first heights.
  const PlannerDayFeature::State& day = state.plannerDayState;
  EXPECT_EQ(day.dayName, "");
  EXPECT_EQ(day.dayNumber, 0);
  EXPECT_TRUE(day.showDateTitle);
  EXPECT_EQ(day.allDayEventsHeight, 20);
  EXPECT_EQ(day.allDayEventsState.hourHeight, 60);
  EXPECT_EQ(day.hourHeight, 60);

  // The planner and its day column hold one value per key: a write through one is seen by the other.
  Platform::Shared tasks(SharedKeys::allTasks);
  // The write comes after the state was made. Both lookups find the task, so neither the planner
  // nor its day column holds a copy taken at the start.
  tasks.upsert(task("T9"));
  EXPECT_NE(state.plannerDayState.allTasks.value().find("T9"), nullptr);
  EXPECT_NE(state.allTasks.value().find("T9"), nullptr);

  // People picked before are seen by a later state.
  Platform::Shared(SharedKeys::plannerMeetingContext).set({.selectedPeople = {person("Ann", "ann@example.com")}});
  EXPECT_EQ(State(std::nullopt, 60).plannerMeetingContext.value().selectedPeople.size(), 1U);

  State other(std::nullopt, 60);
  // A day column is made with row ids of its own, so two fresh planners differ. Sharing one column
  // removes that difference and leaves the planner's own fields to compare.
  other.plannerDayState = state.plannerDayState;
  EXPECT_EQ(state, other);
  other.plannerMeetingSearchText = "an";
  EXPECT_NE(state, other);
  // Emptied again first, so that the event editor is the only thing left to make the states
  // differ.
  other.plannerMeetingSearchText.clear();
  other.eventEditorState.emplace(std::string("E1"));
  EXPECT_NE(state, other);
}

// The shown week runs from Sunday to Saturday whatever the locale says. Its end is the start of
// the seventh day, not the end of it: for Wednesday 12 March the range is 9 March 00:00 to 15
// March 00:00.
TEST_F(PlannerFeatureTest, AppearingShowsTheSundayWeekOfTheSelectedDateOnceAndAsksForTheMeetingWork) {
  struct Row {
    const char* name;
    const char* locale;
    Platform::Date selected, start, end;
  };
  const Platform::Date sunday = berlinTime(2025, 3, 9, 0);
  const Platform::Date saturday = berlinTime(2025, 3, 15, 0);
  // The Sunday rows matter most: a Monday-first week would put 9 March into the week of 3 March.
  // In the last row 30 March has only 23 hours, so adding six times 86,400 seconds to its start
  // would end at 01:00 on 5 April instead of 00:00.
  for (const Row& row : std::vector<Row>{
           {"a Wednesday afternoon", "en_US", berlinTime(2025, 3, 12, 15, 30), sunday, saturday},
           {"the Sunday itself", "en_US", berlinTime(2025, 3, 9, 18), sunday, saturday},
           {"a Monday-first calendar, Wednesday", "de_DE", berlinTime(2025, 3, 12, 15, 30), sunday, saturday},
           {"a Monday-first calendar, Sunday", "de_DE", berlinTime(2025, 3, 9, 18), sunday, saturday},
           // The week of the spring change: its seventh day starts at 00:00 all the same.
           {"across the spring change", "en_US", berlinTime(2025, 3, 31, 9), berlinTime(2025, 3, 30, 0),
            berlinTime(2025, 4, 5, 0)}}) {
    SCOPED_TRACE(row.name);
    // The locale and the selected date must be in place before the action, since the week is
    // worked out from the selected date when the planner appears.
    Platform::Locale::setProcessDefault(Platform::Locale(row.locale));
    Platform::Shared(SharedKeys::selectedDate).set(row.selected);
    // A project is selected beforehand so that its clearing by OnAppear can be seen.
    Platform::Shared(SharedKeys::selectedProject).set(std::string("P1"));
    auto store = planner();
    store.send(F::OnAppear{}, [&](State& s) {
      s.selectedProject.set(std::nullopt);
      s.displayStartDate.set(row.start);
      s.displayEndDate.set(row.end);
    });
    // Both requests go out before the answer to the first comes back, so the availability refresh
    // does not wait for the account to be known.
    store.receive(F::ResolvePreferredPlannerGoogleAccount{});
    store.receive(F::RefreshPlannerMeetingAvailability{});
    store.receive(F::PreferredPlannerGoogleAccountResponse{std::nullopt});  // no account connected
    store.finish();
    // Taking the entries also empties the log; otherwise the second row would find two screens.
    // The exact list shows that each appearing is tracked once.
    EXPECT_EQ(log->take(), std::vector<std::string>{"screen Planner"});
  }
}

// The day layout moves by one calendar day and the week layout by seven, keeping the time on the
// clock. From 29 to 30 March at 10:15 only 23 hours pass, so a fixed number of seconds would miss
// the time. The month and year layouts leave the date alone.
TEST_F(PlannerFeatureTest, PreviousAndNextMoveTheSelectedDateByCalendarDaysInTheDayAndWeekLayouts) {
  struct Row {
    const char* name;
    PlannerLayout layout;
    bool next;
    Platform::Date from;
    std::optional<Platform::Date> to;  // none: nothing is written
  };
  for (const Row& row : std::vector<Row>{
           {"day, next, over the spring change", PlannerLayout::day, true, berlinTime(2025, 3, 29, 10, 15),
            berlinTime(2025, 3, 30, 10, 15)},
           // 86,400 s after the start of the autumn change day is 23:00 of that same day.
           {"day, next, from the start of the autumn change day", PlannerLayout::day, true,
            berlinTime(2025, 10, 26, 0), berlinTime(2025, 10, 27, 0)},
           {"day, previous", PlannerLayout::day, false, berlinTime(2025, 3, 30, 10, 15), berlinTime(2025, 3, 29, 10, 15)},
           {"week, previous, over the spring change", PlannerLayout::week, false, berlinTime(2025, 4, 2, 10, 15),
            berlinTime(2025, 3, 26, 10, 15)},
           {"week, next", PlannerLayout::week, true, berlinTime(2025, 3, 26, 10, 15), berlinTime(2025, 4, 2, 10, 15)},
           {"month, next", PlannerLayout::month, true, now, std::nullopt},
           {"year, previous", PlannerLayout::year, false, now, std::nullopt}}) {
    SCOPED_TRACE(row.name);
    Platform::Shared(SharedKeys::plannerLayout).set(row.layout);
    Platform::Shared(SharedKeys::selectedDate).set(row.from);
    auto store = planner();
    // Where `to` is empty the lambda leaves the state as it was, so any write to the date would
    // fail the row.
    const auto expect = [&](State& s) {
      if (row.to) s.selectedDate.set(*row.to);
    };
    if (row.next) {
      store.send(F::NextButtonTapped{}, expect);
    } else {
      store.send(F::PreviousButtonTapped{}, expect);
    }
  }
}

TEST_F(PlannerFeatureTest, TheSelectedDateFollowsTodayAndAPickedDayAndTheLayoutIsStored) {
  Platform::Shared selected(SharedKeys::selectedDate);
  selected.set(berlinTime(2025, 3, 1, 8));
  int notified = 0;
  // Counts how often observers are told, which a look at the value cannot show: writing the same
  // date again would leave the value equal.
  const auto watch = selected.observe([&](const Platform::Date&, const std::any&) { ++notified; });
  auto store = planner();
  store.send(F::TodayButtonTapped{}, [&](State& s) { s.selectedDate.set(now); });  // with its time of day
  // The loop runs until idle before each count, so that a notification still waiting there is
  // counted as well.
  loop.runUntilIdle();
  EXPECT_EQ(notified, 1);
  store.send(F::NewDaySelected{now});  // the date already selected: no write, nobody told
  loop.runUntilIdle();
  EXPECT_EQ(notified, 1);
  store.send(F::NewDaySelected{berlinTime(2025, 3, 20, 9)}, [&](State& s) { s.selectedDate.set(berlinTime(2025, 3, 20, 9)); });
  store.send(F::UpdatePlannerLayout{PlannerLayout::month}, [](State& s) { s.plannerLayout.set(PlannerLayout::month); });
  // Read through a fresh handle, which shows that the layout reached the shared key and not just
  // the planner's state.
  EXPECT_EQ(Platform::Shared(SharedKeys::plannerLayout).value(), PlannerLayout::month);
}

// Both actions drop the two editors, the selections and the dragged events, and both keep the
// selected date. They differ only in the sheet flags: FinishEdits lowers them, a background tap
// leaves them raised.
TEST_F(PlannerFeatureTest, FinishingEditsClosesTheSheetsWhileABackgroundTapLeavesThem) {
  struct Row {
    const char* name;
    bool finish;
    bool sheetsAfter;
  };
  for (const Row& row : std::vector<Row>{{"finishEdits", true, false}, {"backgroundTapped", false, true}}) {
    SCOPED_TRACE(row.name);
    Platform::Shared(SharedKeys::selectedEvents).set({"E1"});
    Platform::Shared(SharedKeys::draggedEvents).set({"E1"});
    Platform::Shared(SharedKeys::selectedTask).set(std::string("T1"));
    const Platform::Date date = Platform::Shared(SharedKeys::selectedDate).value();
    // Everything that may be cleared is filled first, so a field that one of the actions forgets
    // would show up in the comparison.
    State initial(std::nullopt, 60);
    initial.eventEditorState.emplace(std::string("E1"));
    initial.taskEditorState.emplace(task("T1"));
    initial.showEventEditorSheet = true;
    initial.showTaskEditorSheet = true;
    auto store = planner(std::move(initial));
    const auto expect = [&](State& s) {
      s.eventEditorState.reset();
      s.taskEditorState.reset();
      s.showEventEditorSheet = s.showTaskEditorSheet = row.sheetsAfter;
      s.draggedEvents.set({});
      s.selectedEvents.set({});
      s.selectedTask.set(std::nullopt);
    };
    if (row.finish) {
      store.send(F::FinishEdits{}, expect);
    } else {
      store.send(F::BackgroundTapped{}, expect);
    }
    EXPECT_EQ(Platform::Shared(SharedKeys::selectedDate).value(), date);
  }
}

// One known event opens its editor, one unknown event leaves the open editor as it is, and two
// events close both editor and sheet, even though each of them is known.
TEST_F(PlannerFeatureTest, TheEventEditorFollowsASelectionOfExactlyOneKnownEvent) {
  Platform::Shared(SharedKeys::allEvents).upsert(event("E1"));
  Platform::Shared(SharedKeys::allEvents).upsert(event("E2"));
  Platform::Shared selection(SharedKeys::selectedEvents);
  State initial(std::nullopt, 60);
  // Raised from the start, so the first selection can show that it keeps the flag and the last
  // that it lowers it.
  initial.showEventEditorSheet = true;
  auto store = planner(std::move(initial));

  // The selection is written outside the store and OnSelectedEventsChange carries no data, so the
  // reducer reads the shared value and the expectation has to repeat it.
  selection.set({"E1"});
  store.send(F::OnSelectedEventsChange{}, [](State& s) {
    s.selectedEvents.set({"E1"});
    s.eventEditorState.emplace(std::string("E1"));  // the sheet flag keeps its value
  });
  EXPECT_EQ(store.state().eventEditorState->editorStage, EventEditorState::eventDetails);
  selection.set({"missing"});  // an unknown event leaves the open editor alone
  store.send(F::OnSelectedEventsChange{}, [](State& s) { s.selectedEvents.set({"missing"}); });
  selection.set({"E1", "E2"});
  store.send(F::OnSelectedEventsChange{}, [](State& s) {
    s.selectedEvents.set({"E1", "E2"});
    s.showEventEditorSheet = false;
    s.eventEditorState.reset();
  });
}

TEST_F(PlannerFeatureTest, TheTaskEditorIsMadeForTheFirstKnownTaskAndToldOfEveryLaterOne) {
  // A has times of day and B only days, so the two differ in more than their ids when they are
  // announced to the editor.
  const ZelCore::TaskDo a = task("A", berlinTime(2025, 3, 12, 9), berlinTime(2025, 3, 12, 10, 30), true);
  const ZelCore::TaskDo b = task("B", berlinTime(2025, 3, 13), berlinTime(2025, 3, 14), false);
  Platform::Shared(SharedKeys::allTasks).upsert(a);
  Platform::Shared(SharedKeys::allTasks).upsert(b);
  Platform::Shared selected(SharedKeys::selectedTask);
  auto store = planner();

  selected.set(std::string("A"));
  store.send(F::OnSelectedTasksChange{}, [&](State& s) {
    s.selectedTask.set(std::string("A"));
    s.taskEditorState.emplace(a);
    // Unlike the event editor, which leaves its sheet flag alone, the task editor raises its own.
    s.showTaskEditorSheet = true;
  });
  // The strings come from the task's Berlin times and use the 24-hour form even under the en_US
  // locale.
  EXPECT_EQ(store.state().taskEditorState->startTimeString, "09:00");
  EXPECT_EQ(store.state().taskEditorState->endTimeString, "10:30");
  // The editor was just made from A and is still told of A, so UpdateEditor follows for the first
  // task as for later ones.
  store.receive(F::TaskEditorAction{TaskEditorFeature::UpdateEditor{"A", a}});

  // An editor made for A stays on A; B is only announced to it.
  selected.set(std::string("B"));
  store.send(F::OnSelectedTasksChange{}, [](State& s) { s.selectedTask.set(std::string("B")); });
  store.receive(F::TaskEditorAction{TaskEditorFeature::UpdateEditor{"B", b}});
  EXPECT_EQ(store.state().taskEditorState->id, "A");

  selected.set(std::string("missing"));
  // An unknown task changes nothing: the editor made for A stays open, and no UpdateEditor
  // follows.
  store.send(F::OnSelectedTasksChange{}, [](State& s) { s.selectedTask.set(std::string("missing")); });
  selected.set(std::nullopt);
  store.send(F::OnSelectedTasksChange{}, [](State& s) {
    s.selectedTask.set(std::nullopt);
    s.showTaskEditorSheet = false;
    s.taskEditorState.reset();
  });
  EXPECT_TRUE(State(std::nullopt, 60).taskEditorState == std::nullopt);  // a new store starts without one
}

// The answer is awaited but has no bearing on the planner's state: with access granted or refused,
// the same actions arrive and the log holds one request.
TEST_F(PlannerFeatureTest, UpdatingThePlannerAsksForCalendarAccessWhateverTheAnswer) {
  for (const bool grants : {true, false}) {
    SCOPED_TRACE(grants);
    calendars->grants = grants;
    auto store = planner();
    store.send(F::UpdatePlanner{});
    store.receive(F::RequestCalendarAccess{});
    // The request has to be finished before the log is read, or its entry might not be there yet.
    store.finish();
    EXPECT_EQ(log->take(), std::vector<std::string>{"calendar access"});
  }
}

TEST_F(PlannerFeatureTest, TheDayColumnRunsBeforeThePlannerAndTheInertActionsChangeNothing) {
  Platform::Shared(SharedKeys::selectedEvents).set({"E1"});
  auto store = planner();
  // The day's own background tap clears the app-wide event selection through the composed body.
  store.send(F::PlannerDayAction{PlannerDayFeature::BackgroundTapped{}}, [](State& s) { s.selectedEvents.set({}); });
  store.send(F::PlannerDaysAction{"day", PlannerDayFeature::BackgroundTapped{}});
  // No task editor is open at this point, so the update finds nothing to change and must not open
  // one.
  store.send(F::TaskEditorAction{TaskEditorFeature::UpdateEditor{"A", task("A")}});
  store.send(F::CloseSelectors{});
  store.send(F::DayTasksAction{DayTasksFeature::FinishTaskEdit{}});
  // A binding writes its field directly; here that is the search text and nothing besides.
  store.send(Platform::BindingAction<State>::set<&State::plannerMeetingSearchText>(std::string("ann")),
             [](State& s) { s.plannerMeetingSearchText = "ann"; });
}

TEST_F(PlannerFeatureTest, AvailabilityEntriesFollowTheSelectedPeople) {
  Platform::Shared context(SharedKeys::plannerMeetingContext);
  context.set({.selectedPeople = {person("Ann", " Ann@Example.com "), person("Nobody", "  ")}});
  State state(std::nullopt, 60);
  ParticipantCalendarAvailabilityState fetched{.accessStatus = ParticipantCalendarAccessStatus::available,
                                               .visibility = ParticipantCalendarVisibility::shown,
                                               .busyEvents = {event("busy")}};
  // Bob is not among the selected people, so his entry has to go although it holds fetched events.
  state.plannerParticipantAvailabilityByEmail["bob@example.com"] = fetched;
  F::reconcileParticipantAvailability(state);
  ASSERT_EQ(state.plannerParticipantAvailabilityByEmail.size(), 1U);
  // Ann is new to the map and starts with an empty entry, not with anything taken over from Bob's.
  EXPECT_EQ(state.plannerParticipantAvailabilityByEmail.at("ann@example.com"), ParticipantCalendarAvailabilityState{});

  // People selected: an entry in the toolbar's overlay slot, with those whose busy times are shown.
  state.plannerParticipantAvailabilityByEmail["ann@example.com"] = fetched;
  F::updateAvailabilityOverlay(state);
  const auto toolbar = Platform::Shared(SharedKeys::plannerAvailabilityOverlay).value().plannerToolbar;
  ASSERT_TRUE(toolbar.has_value());
  // Two people are selected but only Ann has an entry with shown busy times, so she alone appears.
  ASSERT_EQ(toolbar->participants.size(), 1U);
  EXPECT_EQ(toolbar->participants[0].email, "ann@example.com");
  EXPECT_EQ(toolbar->participants[0].events.size(), 1U);
  // Only the selection is emptied; Ann's entry is still in the state. The overlay is removed all
  // the same, so it depends on people being selected and not on leftover entries.
  context.set({});
  F::updateAvailabilityOverlay(state);
  EXPECT_FALSE(Platform::Shared(SharedKeys::plannerAvailabilityOverlay).value().plannerToolbar.has_value());
}

}  // namespace
}  // namespace Vorna::Testing
