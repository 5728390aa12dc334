/*
 * Checks which provider calls a change to a repeating event leads to, by scope and by source, with
 * fakes that record each call in order. Most tests go through one helper that puts the stored
 * event in the shared list, opens a store on a pending series edit and sends the save; the tests
 * then read the recorded calls and the shared keys. Others send the fetch, open and cancel actions
 * themselves. The shared keys and the fakes outlive a single store, so tests that loop reset both
 * at the start of each round.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorFeature.hpp"
#include "app/Tests/Planner/EventEditor/EventEditorFakes.hpp"
#include "app/Tests/Planner/EventEditor/EventEditorTestSupport.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {
namespace {

using F = EventEditorFeature;
using Lines = std::vector<std::string>;
using Scope = RecurringDeletionOption;
using ZelCore::Event;

const std::string seriesAccount = "me@example.com";

// Fixture that builds one weekly occurrence for either source and runs saves on it against the
// recording providers.
class EventEditorRecurringTest : public Platform::FeatureTest {
 protected:
  // A fixed time zone makes the dates the same on every machine. Those used here, 3 to 18 March
  // 2026, all lie before the change to summer time on 29 March, so a shift of a day is also 24
  // hours.
  EventEditorRecurringTest() {
    Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier("Europe/Berlin"));
  }
  // The default belongs to the whole process, so it is cleared again or later tests would run in
  // Berlin time.
  ~EventEditorRecurringTest() override { Platform::TimeZone::setProcessDefault(std::nullopt); }

  // Gives a full hour in March 2026. It relies on the constructor having set the zone, since the
  // date is resolved by the current calendar.
  static Platform::Date berlin(int day, int hour) {
    Platform::DateComponents parts;
    parts.year = 2026;
    parts.month = 3;
    parts.day = day;
    parts.hour = hour;
    parts.minute = 0;
    parts.second = 0;
    return *Platform::Calendar::current().dateFrom(parts);
  }
  // The 17 March occurrence of a weekly series from 3 March, 09:00 to 10:00.
  static Event occurrence(bool google) {
    Event made;
    made.id = google ? "occ-17" : "l-17";
    // A Google occurrence has an id of its own next to the series id. A local one shares its
    // eventID with the whole series, so only its original start tells which occurrence is meant.
    made.eventID = google ? "occ-17" : "L-S";
    made.recurringEventId = google ? "series-g" : "L-S";
    // The original start equals the start here, as this occurrence has not been moved. Tests that
    // move it change only startDate and endDate.
    made.originalStartTime = berlin(17, 9);
    made.title = "Standup";
    made.startDate = berlin(17, 9);
    made.endDate = berlin(17, 10);
    made.calendarID = google ? "work" : "personal";
    made.source = google ? ZelCore::CalendarSource::googleCalendar(seriesAccount) : ZelCore::CalendarSource::appleCalendar();
    made.recurrence = std::vector<std::string>{"RRULE:FREQ=WEEKLY"};
    return made;
  }
  Platform::TestStore<F> open(F::State state) {
    // The copy shares its fakes with the fixture, which is why calls made inside the store can be
    // read from the fixture afterwards.
    return testStore<F>(std::move(state), [providers = providers](Platform::DependencyValues& deps) {
      providers.install(deps);
    });
  }
  // Sends the save of the series copy `edited` of `stored` with the scope; the edited occurrence
  // shows at once and the series edit ends. With `afterwards`, what "allEvents" holds once the
  // save is over, as the next action sees it.
  void save(const Event& stored, const Event& edited, Scope scope, std::optional<Event> afterwards = std::nullopt) {
    // The list starts with the stored copy, so the switch to the edited one in the send below is a
    // visible change.
    Platform::Shared(SharedKeys::allEvents).set({stored});
    F::State state(stored.id);
    state.pendingRecurringEdit = edited;
    // The baseline holds the stored rules. The edits in these tests leave the rules alone, so none
    // of them counts as a repeat change.
    state.recurringEditRecurrenceBaseline = stored.recurrence;
    auto store = open(state);
    store.send(F::SaveRecurringEdit{scope}, [&](F::State& s) {
      s.allEvents.set({edited});
      s.pendingRecurringEdit.reset();
      s.recurringEditRecurrenceBaseline.reset();
      F::refreshAvailabilityPresentation(s);
    });
    // The pending edit is gone after the first send, so sending the save again starts no new one.
    // It only shows what the list holds once the work is done.
    if (afterwards) {
      store.runUntilIdle();
      store.send(F::SaveRecurringEdit{scope}, [&](F::State& s) { s.allEvents.set({*afterwards}); });
    }
    store.finish();
  }

  // A fresh set must be assigned before a store is opened, because the store takes its copy at
  // that moment.
  EditorTesting::RecordingProviders providers;
};

// Each row applies one edit to a copy of the occurrence, saves it and compares the complete call
// log, so an extra call or a wrong order fails as well.
TEST_F(EventEditorRecurringTest, ASeriesEditReachesItsProviderByScope) {
  using Edit = std::function<void(Event&)>;
  // These two edits separate the kinds of call: a changed title leads to an update listing the
  // fields, while a changed calendar alone leads to a move without any update.
  const Edit retitled = [](Event& e) { e.title = "Sync"; };
  const Edit moved = [](Event& e) { e.calendarID = "home"; };
  struct Row {
    const char* name;
    bool google;
    Scope scope;
    Edit edit;
    Lines calls;
  };
  // For Google the id picks the target: occ-17 is one occurrence and series-g the whole series, so
  // even "all events" is sent with the span thisEvent. Local rows use L-S throughout and differ by
  // span. The nudge is cancelled for the occurrence's own eventID, even when the series was
  // written.
  const Row rows[] = {
      {"Google, this event: the occurrence", true, Scope::thisEvent, retitled,
       {"manager.update occ-17 work [summary] thisEvent", "cache.saveNow", "nudges.cancel occ-17"}},
      {"Google, this event, only a new calendar: one move", true, Scope::thisEvent, moved,
       {"google.move occ-17 work->home none", "cache.saveNow", "nudges.cancel occ-17"}},
      {"Google, all events: the series by its id", true, Scope::allEvents,
       [](Event& e) {
         // With both changes the title is written first, while the series is still in "work", and
         // the move to "home" follows.
         e.title = "Sync";
         e.calendarID = "home";
       },
       {"manager.update series-g work [summary] thisEvent", "google.move series-g work->home none", "cache.saveNow",
        "nudges.cancel occ-17"}},
      {"Google, this and following: split, nothing else", true, Scope::thisAndFollowing,
       [](Event& e) {
         // The same two changes as in the row above, but here a single split call carries the edit
         // and no separate move follows.
         e.title = "Sync";
         e.calendarID = "home";
       },
       {"google.editRecurring occ-17 Sync me@example.com none", "cache.saveNow", "nudges.cancel occ-17"}},
      {"local, this event: the occurrence alone", false, Scope::thisEvent, retitled,
       {"manager.update L-S personal [summary] thisEvent", "cache.saveNow", "nudges.cancel L-S"}},
      {"local, this and following: the later ones too", false, Scope::thisAndFollowing, retitled,
       {"manager.update L-S personal [summary] futureEvents", "cache.saveNow", "nudges.cancel L-S"}},
      {"local, all events: from the first occurrence", false, Scope::allEvents, retitled,
       {"manager.update L-S personal [summary] futureEvents", "cache.saveNow", "nudges.cancel L-S"}},
      {"local, a new calendar moves the series", false, Scope::thisEvent, moved,
       {"local.move L-S->home", "cache.saveNow", "nudges.cancel L-S"}},
      {"nothing changed: no provider call, the cache still written", true, Scope::allEvents, [](Event&) {},
       {"cache.saveNow", "nudges.cancel occ-17"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Without a reset, the list, the warning and the recorded calls of one row would leak into the
    // next.
    Platform::SharedTesting::resetAllKeys();
    providers = {};
    const Event stored = occurrence(row.google);
    Event edited = stored;
    row.edit(edited);
    save(stored, edited, row.scope);
    EXPECT_EQ(providers.calls(), row.calls);
    // Rows that only move the event record no update, so there is nothing to look at for them. For
    // local events, "this and following" and "all events" both send futureEvents; what tells them
    // apart is whether the original start of 17 March is still set.
    if (!row.google && !providers.manager->updates.empty()) {
      EXPECT_EQ(providers.manager->updates[0].event.originalStartTime.has_value(), row.scope != Scope::allEvents)
          << "all events start from the series itself";
    }
  }
}

// The editor holds the 17 March occurrence, but "all events" must be written at the series' own
// start. The change is therefore carried over as a shift and not as the edited date itself.
TEST_F(EventEditorRecurringTest, AllEventsKeepTheSeriesWhereItStartsAndMoveItsTimeOfDay) {
  for (const bool google : {true, false}) {
    SCOPED_TRACE(google ? "Google" : "local");
    Platform::SharedTesting::resetAllKeys();
    providers = {};
    // Built from the occurrence, then set back to 3 March without an original start, to stand for
    // the series as the provider holds it.
    Event first = occurrence(google);
    first.startDate = berlin(3, 9);
    first.endDate = berlin(3, 10);
    first.originalStartTime.reset();
    // Both fakes are given the series start, so the same setup serves the Google and the local
    // round.
    providers.local->seriesStart = first;
    providers.google->series = GoogleSeriesDetails{first.recurrence, first.startDate, first.endDate};
    const Event stored = occurrence(google);
    Event edited = stored;
    edited.startDate = berlin(17, 10);
    edited.endDate = berlin(17, 11);
    save(stored, edited, Scope::allEvents);
    ASSERT_EQ(providers.manager->updates.size(), 1u);
    // The occurrence went from 09:00 to 10:00, a shift of one hour, so 3 March 09:00 to 10:00
    // becomes 10:00 to 11:00. Writing 17 March instead would drop the two occurrences before it.
    EXPECT_EQ(providers.manager->updates[0].fields,
              (std::vector<CalendarEventField>{{CalendarEventField::StartDate{berlin(3, 10)}},
                                               {CalendarEventField::EndDate{berlin(3, 11)}}}))
        << "a weekly series from 3 March whose 17 March occurrence moved to 10:00 starts 3 March 10:00";
  }
  // A day later for all events: the series moves a day, still on its own dates.
  Platform::SharedTesting::resetAllKeys();
  providers = {};
  Event first = occurrence(false);
  first.startDate = berlin(3, 9);
  first.endDate = berlin(3, 10);
  providers.local->seriesStart = first;
  const Event stored = occurrence(false);
  Event edited = stored;
  // From 17 to 18 March at the same hour is a shift of one day and no change in the time of day.
  edited.startDate = berlin(18, 9);
  edited.endDate = berlin(18, 10);
  save(stored, edited, Scope::allEvents);
  ASSERT_EQ(providers.manager->updates.size(), 1u);
  // The start goes from 3 to 4 March, not to 18 March. The rule names no weekday, so the weekly
  // series then falls on Wednesdays instead of Tuesdays.
  EXPECT_EQ(providers.manager->updates[0].fields,
            (std::vector<CalendarEventField>{{CalendarEventField::StartDate{berlin(4, 9)}},
                                             {CalendarEventField::EndDate{berlin(4, 10)}}}));
}

TEST_F(EventEditorRecurringTest, AFailedSeriesSavePutsTheStoredOccurrenceBack) {
  for (const bool google : {true, false}) {
    SCOPED_TRACE(google ? "Google, split refused" : "local, update refused");
    Platform::SharedTesting::resetAllKeys();
    providers = {};
    // Both refusals are set, but each round meets just one: the Google split goes to the Google
    // fake, the local update to the manager.
    providers.manager->refuseUpdate = true;
    providers.google->refuseRecurringEdit = true;
    const Event stored = occurrence(google);
    Event edited = stored;
    edited.title = "Sync";
    // The new calendar gives the local save a second step, so the test can tell that the move is
    // skipped once the update has failed.
    edited.calendarID = "home";
    // The last argument is the stored event, so the helper also checks that the list drops the
    // edited title again.
    save(stored, edited, google ? Scope::thisAndFollowing : Scope::thisEvent, stored);
    ASSERT_TRUE(Platform::Shared(SharedKeys::warning).value());
    EXPECT_EQ(Platform::Shared(SharedKeys::warning).value()->title, "Error updating event.");
    // The refused call is itself recorded, which accounts for the one entry.
    EXPECT_EQ(providers.calls().size(), 1u) << "no move and no cache write after the failure";
  }
}

// Sends the fetched rules straight to the feature, without a provider read, to check what they may
// overwrite.
TEST_F(EventEditorRecurringTest, FetchedSeriesRulesFillOnlyAMissingRecurrence) {
  const std::vector<std::string> weekly{"RRULE:FREQ=WEEKLY"};
  struct Row {
    const char* name;
    std::optional<std::optional<std::vector<std::string>>> copyRules;  // none: no series edit
    std::optional<std::vector<std::string>> copyAfter;
  };
  // The first row has a series edit whose rules are missing, so the outer optional is set and the
  // inner one empty. The last row leaves the outer one empty, which means there is no series edit
  // at all.
  const Row rows[] = {
      {"none on the copy: copy and baseline take them", std::optional<std::vector<std::string>>{}, weekly},
      {"an empty list counts as none", std::vector<std::string>{}, weekly},
      {"rules on the copy stay", std::vector<std::string>{"RRULE:FREQ=DAILY"},
       std::vector<std::string>{"RRULE:FREQ=DAILY"}},
      {"no series edit any more: only the baseline", std::nullopt, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Platform::SharedTesting::resetAllKeys();
    Event stored = occurrence(true);
    stored.recurrence = row.copyRules ? *row.copyRules : std::nullopt;
    Platform::Shared(SharedKeys::allEvents).set({stored});
    F::State state(stored.id);
    if (row.copyRules) state.pendingRecurringEdit = stored;
    // True only for a list that holds at least one rule. In that row the fetched rules are ignored
    // altogether, and the baseline is not set either.
    const bool kept = row.copyRules && *row.copyRules && !(*row.copyRules)->empty();
    auto store = open(state);
    store.send(F::FetchedSeriesRecurrence{weekly}, [&](F::State& s) {
      if (kept) return;
      if (s.pendingRecurringEdit) s.pendingRecurringEdit->recurrence = row.copyAfter;
      s.recurringEditRecurrenceBaseline = weekly;
    });
    // Copy and baseline receive the same rules. If only the copy were filled, the editor would
    // report unsaved changes that the user never made.
    EXPECT_FALSE(store.state().hasPendingRecurringEditChanges()) << "filling in the rules is no change";
    store.finish();
  }
}

TEST_F(EventEditorRecurringTest, AnOccurrenceWithoutItsSeriesRulesReadsThemWhenTheEditorOpens) {
  const std::vector<std::string> weekly{"RRULE:FREQ=WEEKLY;BYDAY=TU"};
  for (const bool readable : {true, false}) {
    SCOPED_TRACE(readable ? "read" : "the read fails: only logged");
    Platform::SharedTesting::resetAllKeys();
    providers = {};
    // Leaving the series unset is what makes the read fail in the second round.
    if (readable) providers.google->series = GoogleSeriesDetails{weekly, berlin(3, 9), berlin(3, 10)};
    Event stored = occurrence(true);
    // An empty list counts as missing rules, so opening the editor triggers the read.
    stored.recurrence = std::vector<std::string>{};
    Platform::Shared(SharedKeys::allEvents).set({stored});
    auto screens = std::make_shared<Testing::EditorScreens>();
    screens->log = std::make_shared<Testing::EditorCalls>();
    // Opening the editor also needs a tracker, so the store is built here and not with the
    // fixture's helper.
    auto store = testStore<F>(F::State(stored.id), [providers = providers, screens](Platform::DependencyValues& deps) {
      providers.install(deps);
      deps.set<AppTrackerKey>(screens);
    });
    // The series edit begins at once with the empty rules, without waiting for the read. The rules
    // arrive later in their own action, and after a failed read no action follows.
    store.send(F::OnAppear{}, [&](F::State& s) { s.pendingRecurringEdit = stored; });
    if (readable) {
      store.receive(F::FetchedSeriesRecurrence{weekly}, [&](F::State& s) {
        s.pendingRecurringEdit->recurrence = weekly;
        s.recurringEditRecurrenceBaseline = weekly;
      });
      EXPECT_FALSE(store.state().hasPendingRecurringEditChanges());
    }
    store.finish();
    // The same single read is recorded in both rounds, so a failed one is not tried again and
    // nothing is written.
    EXPECT_EQ(providers.calls(), Lines{"google.series me@example.com work series-g"});
  }
}

TEST_F(EventEditorRecurringTest, CancellingOrSavingNothingLeavesTheProvidersAlone) {
  const Event stored = occurrence(true);
  Platform::Shared(SharedKeys::allEvents).set({stored});
  Event edited = stored;
  edited.title = "Sync";
  F::State state(stored.id);
  state.pendingRecurringEdit = edited;
  state.recurringEditRecurrenceBaseline = stored.recurrence;
  // Set beforehand so that the cancel has a remembered time range to clear.
  state.previousTimedDateRange = F::State::TimedDateRange{stored.startDate, stored.endDate};
  auto store = open(state);
  store.send(F::CancelRecurringEdit{}, [](F::State& s) {
    s.pendingRecurringEdit.reset();
    s.recurringEditRecurrenceBaseline.reset();
    s.previousTimedDateRange.reset();
    F::refreshAvailabilityPresentation(s);
  });
  // After the cancel there is no pending edit, so the save changes no state and does not even
  // write the cache. That differs from saving an unchanged pending edit, which still writes it.
  store.send(F::SaveRecurringEdit{Scope::allEvents});
  store.finish();
  EXPECT_TRUE(providers.calls().empty());
  // The new title lived only in the pending copy, so the shared list still holds the stored event.
  EXPECT_EQ(Platform::Shared(SharedKeys::allEvents).value().elements(), std::vector<Event>{stored});
}

}  // namespace
}  // namespace Vorna
