/*
 * Checks which deletions the editor asks of its providers and what it leaves behind in shared
 * state. A test puts events into the shared keys, opens a store on a state for one event id, sends
 * a delete action and compares the immediate state change with a common expectation. It then runs
 * the store until idle and reads the calls that the fake providers recorded. Tests that loop over
 * rows reset the shared keys and the providers first, because both would otherwise carry over from
 * the row before. That reset has to come before the store is opened, since opening installs the
 * providers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorFeature.hpp"
#include "app/Tests/Planner/EventEditor/EventEditorFakes.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {
namespace {

using F = EventEditorFeature;
using Lines = std::vector<std::string>;
using Option = RecurringDeletionOption;
using ZelCore::Event;

// Counted from the pinned test date, so the results do not depend on the day the tests run.
const Platform::Date deletedStart = Platform::FeatureTest::pinnedDate.addingTimeInterval(3 * 86400);

// The id and eventID differ on purpose: in the recorded lines a deletion names the id, such as g1,
// while cancelling nudges names the eventID, such as G-1, so a mix-up would show.
Event deletable(bool google) {
  Event made;
  made.id = google ? "g1" : "l1";
  made.eventID = google ? "G-1" : "L-1";
  made.title = "Review";
  made.startDate = deletedStart;
  made.endDate = deletedStart.addingTimeInterval(3600);
  made.calendarID = google ? "work" : "personal";
  made.source = google ? ZelCore::CalendarSource::googleCalendar("me@example.com") : ZelCore::CalendarSource::appleCalendar();
  return made;
}

// A Google occurrence points to a separate series id, while a local one repeats its own eventID.
// The original start is what tells occurrences of one series apart.
Event deletableOccurrence(bool google) {
  Event made = deletable(google);
  made.recurringEventId = google ? "series-g" : "L-1";
  made.originalStartTime = made.startDate;
  return made;
}

class EventEditorDeleteTest : public Platform::FeatureTest {
 protected:
  Platform::TestStore<F> open(F::State state) {
    // The lambda holds a copy of the providers. The fakes inside are reached through pointers that
    // the copy shares, so calls made by the store are visible in the fixture; replacing providers
    // after this point would break that link.
    return testStore<F>(std::move(state), [providers = providers](Platform::DependencyValues& deps) {
      providers.install(deps);
    });
  }
  // What a delete does to the editor at once: the selection empties and the editor's
  // availability leaves the planner.
  static void closed(F::State& s) {
    s.selectedEvents.set({});
    // Removes the editor's entry alone and leaves the rest of the overlay as it was.
    s.plannerAvailabilityOverlay.withLock([](PlannerAvailabilityOverlayState& o) { o.eventEditor.reset(); });
  }
  // Gives a delete something to remove. Without an entry, clearing the overlay would change
  // nothing and prove nothing.
  static void showEditorOverlay() {
    Platform::Shared(SharedKeys::plannerAvailabilityOverlay).withLock([](PlannerAvailabilityOverlayState& o) {
      o.eventEditor = PlannerAvailabilityOverlayEntry{};
    });
  }
  EditorTesting::RecordingProviders providers;
};

TEST_F(EventEditorDeleteTest, ASingleDeleteAimsAtTheStoredEvent) {
  using Edit = std::function<void(F::State&)>;
  struct Row {
    const char* name;
    bool google;
    // Alters the editor's state before the store is opened, for instance to add an unsaved move.
    Edit prepare;
    Lines calls;
  };
  const Row rows[] = {
      {"a Google event", true, [](F::State&) {}, {"manager.deleteSingle g1 work"}},
      {"a local event", false, [](F::State&) {}, {"manager.deleteSingle l1 personal"}},
      {"a copy moved from calendar A to B deletes in A", true,
       [](F::State& s) {
         // The unsaved copy is in "home" while the baseline and the stored event are in "work".
         // The event still lives in "work", so a delete sent to "home" would miss it.
         Event moved = deletable(true);
         moved.calendarID = "home";
         s.pendingEventEdit = moved;
         s.pendingEventEditBaseline = deletable(true);
       },
       {"manager.deleteSingle g1 work"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Platform::SharedTesting::resetAllKeys();
    providers = {};
    const Event stored = deletable(row.google);
    Platform::Shared(SharedKeys::allEvents).set({stored});
    Platform::Shared(SharedKeys::selectedEvents).set({stored.id});
    showEditorOverlay();
    F::State state(stored.id);
    row.prepare(state);
    auto store = open(state);
    store.send(F::DeleteButtonTapped{}, closed);
    store.runUntilIdle();
    store.finish();
    EXPECT_EQ(providers.calls(), row.calls);
    // Compares the whole event and not just the id and calendar in the recorded line. The guard
    // avoids reading an empty list when the check above has already failed.
    if (!providers.manager->deletions.empty()) EXPECT_EQ(providers.manager->deletions[0], stored);
  }
}

TEST_F(EventEditorDeleteTest, DeletingTheDraftOnlyDropsIt) {
  Event draft = deletable(true);
  draft.id = "d1";
  // The draft is kept under its own key and is not added to allEvents, so there is nothing stored
  // for a provider to delete.
  Platform::Shared(SharedKeys::draftEvent).set(draft);
  Platform::Shared(SharedKeys::selectedEvents).set({"d1"});
  showEditorOverlay();
  auto store = open(F::State("d1"));
  store.send(F::DeleteButtonTapped{}, [](F::State& s) {
    closed(s);
    // The draft is dropped in the same step that closes the editor, not later by an effect.
    s.draftEvent.set(std::nullopt);
  });
  store.runUntilIdle();
  store.finish();
  EXPECT_TRUE(providers.calls().empty()) << "no provider call and no nudge";
}

TEST_F(EventEditorDeleteTest, ARecurringDeleteTakesTheChosenOccurrences) {
  struct Row {
    const char* name;
    bool google;
    Option option;
    // The nudges are cancelled before the deletion is asked for. Local deletion has no "all" of
    // its own here: all events become futureEvents counted from the first occurrence.
    Lines calls;
  };
  const Row rows[] = {
      {"Google, this event", true, Option::thisEvent,
       {"nudges.cancel G-1", "google.deleteRecurring g1 work thisInstanceOnly none"}},
      {"Google, this and following", true, Option::thisAndFollowing,
       {"nudges.cancel G-1", "google.deleteRecurring g1 work thisAndFollowing none"}},
      {"Google, all events", true, Option::allEvents,
       {"nudges.cancel G-1", "google.deleteRecurring g1 work allEvents none"}},
      {"local, this event: the occurrence the editor holds", false, Option::thisEvent,
       {"nudges.cancel L-1", "local.delete l1 thisEvent"}},
      {"local, this and following", false, Option::thisAndFollowing,
       {"nudges.cancel L-1", "local.delete l1 futureEvents"}},
      {"local, all events: the whole series from its first occurrence", false, Option::allEvents,
       {"nudges.cancel L-1", "local.delete l1 futureEvents from the first"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Platform::SharedTesting::resetAllKeys();
    providers = {};
    const Event stored = deletableOccurrence(row.google);
    Platform::Shared(SharedKeys::allEvents).set({stored});
    Platform::Shared(SharedKeys::selectedEvents).set({stored.id});
    F::State state(stored.id);
    // The series copy on screen was moved a day: the store is still asked on the stored day.
    Event copy = stored;
    // Both times move by a day and the calendar becomes "home", yet the Google lines still expect
    // "work", and the local check below still expects the stored original start.
    copy.startDate = copy.startDate.addingTimeInterval(86400);
    copy.endDate = copy.endDate.addingTimeInterval(86400);
    copy.calendarID = "home";
    state.pendingRecurringEdit = copy;
    auto store = open(state);
    store.send(F::DeleteRecurringButtonTapped{row.option}, closed);
    store.runUntilIdle();
    store.finish();
    EXPECT_EQ(providers.calls(), row.calls);
    EXPECT_FALSE(Platform::Shared(SharedKeys::warning).value());
    // All events is left out because that deletion starts from the series' first occurrence, not
    // from the one being edited.
    if (!row.google && row.option != Option::allEvents) {
      ASSERT_EQ(providers.local->deleted.size(), 1u);
      EXPECT_EQ(providers.local->deleted[0].originalStartTime, stored.originalStartTime);
    }
  }
}

// Two occurrences of one series on one day (07:00 and 15:00): deleting the later one asks the
// store for it by its own original start, never for the first of its day.
TEST_F(EventEditorDeleteTest, ALocalDeleteAimsAtTheOccurrenceNotTheFirstOfItsDay) {
  for (const Option option : {Option::thisEvent, Option::thisAndFollowing}) {
    SCOPED_TRACE(option == Option::thisEvent ? "this event" : "this and following");
    Platform::SharedTesting::resetAllKeys();
    providers = {};
    Event early = deletableOccurrence(false);
    early.startDate = deletedStart.addingTimeInterval(7 * 3600);
    early.endDate = early.startDate.addingTimeInterval(3600);
    early.originalStartTime = early.startDate;
    // Copied from the early one, so both share the eventID and the series id; what differs is the
    // id, the times and the original start.
    Event late = early;
    late.id = "l2";
    late.startDate = deletedStart.addingTimeInterval(15 * 3600);
    late.endDate = late.startDate.addingTimeInterval(3600);
    late.originalStartTime = late.startDate;
    // The early occurrence comes first in the list, so a search by series or by day would find it
    // and fail the checks below.
    Platform::Shared(SharedKeys::allEvents).set({early, late});
    Platform::Shared(SharedKeys::selectedEvents).set({late.id});
    auto store = open(F::State(late.id));
    store.send(F::DeleteRecurringButtonTapped{option}, closed);
    store.runUntilIdle();
    store.finish();
    ASSERT_EQ(providers.local->deleted.size(), 1u);
    EXPECT_EQ(providers.local->deleted[0].id, "l2");
    // The original start must be that of 15:00, eight hours after the early one, for either
    // option.
    EXPECT_EQ(providers.local->deleted[0].originalStartTime, late.startDate);
  }
}

TEST_F(EventEditorDeleteTest, AFailedDeleteWarnsAndAMissingOccurrenceIsOnlyLogged) {
  struct Row {
    const char* name;
    bool google;
    // Sets one failure on the fresh fakes; it runs after the reset, which would otherwise wipe it
    // out.
    std::function<void(EditorTesting::RecordingProviders&)> prepare;
    // The title of the expected warning, or nullopt when the user must see none.
    std::optional<std::string> warning;
  };
  const Row rows[] = {
      {"Google refuses", true, [](auto& p) { p.google->refuseRecurringDelete = true; },
       "Error deleting recurring event."},
      {"the store refuses", false, [](auto& p) { p.local->refuseDelete = true; }, "Error deleting recurring event."},
      {"the store has no such occurrence", false, [](auto& p) { p.local->missingOnDelete = true; }, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Platform::SharedTesting::resetAllKeys();
    providers = {};
    row.prepare(providers);
    const Event stored = deletableOccurrence(row.google);
    Platform::Shared(SharedKeys::allEvents).set({stored});
    auto store = open(F::State(stored.id));
    // The editor closes as part of the send, before any provider has answered, so the expected
    // change is the same whether or not the deletion later fails.
    store.send(F::DeleteRecurringButtonTapped{Option::thisEvent}, closed);
    store.runUntilIdle();
    store.finish();
    const auto warning = Platform::Shared(SharedKeys::warning).value();
    // The title is turned into an optional string so that "no warning" and "this warning" can be
    // compared in one check.
    EXPECT_EQ(warning ? std::optional(std::string(warning->title)) : std::nullopt, row.warning);
  }
}

}  // namespace
}  // namespace Vorna
