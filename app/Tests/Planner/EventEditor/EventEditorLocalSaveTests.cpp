/*
 * Drives the editor's save and delete actions against a real calendar control that works on .ics
 * files, then checks three places: the file text, the shared event list and, for a refused save,
 * the shared warning. Each test writes a file, publishes the calendars, reads events through the
 * control and fills the shared list before it opens a store. The store gets that same control, so
 * the editor and the checks see one calendar folder. Notifications go to a recording fake. File
 * checks come after the store has finished, when the save or delete is over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorFeature.hpp"
#include "app/Tests/Data/Calendar/AppleCalendarControlTestSupport.hpp"
#include "app/Tests/Planner/EventEditor/EventEditorFakes.hpp"
#include "platform/CalendarStore/CalendarStoreError.hpp"

namespace Vorna::Testing {
namespace {

using F = EventEditorFeature;

// A local event edited in the editor and saved through the real calendar store, on a calendar
// folder of the test's own.
class EventEditorLocalSaveTest : public AppleCalendarControlTest {};

TEST_F(EventEditorLocalSaveTest, ASavedEditIsWrittenToTheEventsFile) {
  // The returned path is kept so that the test can read the raw text back after the save.
  const auto file = put("personal", "review.ics", vcalendar(vevent("review-uid", start, 1, "", "Review")));
  (void)run(control().fetchCalendars());  // the calendars are published before the editor opens
  const auto found = run(control().eventsOnDay(start));
  ASSERT_EQ(found.size(), 1u);
  const ZelCore::Event stored = found[0];
  setAllEvents({stored});

  // The test keeps its own pointer to the recorder, because the log is read through it after the
  // store has used it.
  auto nudges = std::make_shared<EditorTesting::RecordingNudges>(std::make_shared<EditorTesting::CallLog>());
  F::State state(stored.id);
  ZelCore::Event edited = stored;
  edited.title = "Retro";
  edited.location = "Hall 2";
  // The edit differs from its baseline in title and location only, and these are the two values
  // looked for in the file later.
  state.pendingEventEdit = edited;
  state.pendingEventEditBaseline = stored;
  auto store = testStore<F>(state, [control = shared(), nudges](Platform::DependencyValues& deps) {
    deps.set<AppleCalendarControlKey>(control);
    deps.set<EventNudgeSchedulerKey>(nudges);
  });
  // Sending the save only raises the saving flag. The result arrives later as an action of its
  // own, so the pending edit must still be there at this point.
  store.send(F::SavePendingEventEdit{}, [](F::State& s) { s.isSavingPendingEventEdit = true; });
  // The expected list is taken from the shared key, since the save has already updated it when the
  // response arrives. That makes this step pass for whatever the key holds, so the title is
  // checked separately at the end.
  store.receive(F::SavePendingEventEditResponse{F::PendingEventSaveOutcome::updated()}, [](F::State& s) {
    s.isSavingPendingEventEdit = false;
    s.allEvents.set(Platform::Shared(SharedKeys::allEvents).value());
    s.pendingEventEdit.reset();
    s.pendingEventEditBaseline.reset();
    F::refreshAvailabilityPresentation(s);
  });
  // Three follow-up actions arrive in this order after a successful save, and the last one is
  // expected to change no state.
  store.receive(F::UpdateEventFields{}, [](F::State& s) { F::refreshAvailabilityPresentation(s); });
  store.receive(F::UpdateLocationString{}, [](F::State& s) { s.locationString = "Hall 2"; });
  store.receive(F::CheckEventWithin15minutes{});
  store.finish();

  const std::string text = Platform::Testing::readAll(file);
  EXPECT_NE(text.find("SUMMARY:Retro"), std::string::npos) << text;
  EXPECT_NE(text.find("LOCATION:Hall 2"), std::string::npos) << text;
  // The lookup uses the id from before the edit, so the saved event must keep its id.
  const auto shown = Platform::Shared(SharedKeys::allEvents).value().find(stored.id);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->title, "Retro");
  // Comparing the whole log shows that one cancel was recorded and nothing else. It is keyed by
  // eventID, not by the id used for the lookup above.
  EXPECT_EQ(nudges->log->lines, std::vector<std::string>{"nudges.cancel " + stored.eventID});
}

// A repeat change saved for one occurrence of a local series cannot be written there: the save
// fails as a whole with the reason in the editor's warning, and the file stays as it was.
TEST_F(EventEditorLocalSaveTest, ARepeatChangeOfOneOccurrenceFailsWholeWithItsReason) {
  const auto file =
      put("personal", "standup.ics", vcalendar(vevent("standup", start, 1, "RRULE:FREQ=DAILY;COUNT=3\r\n", "Standup")));
  (void)run(control().fetchCalendars());
  // Adding 86400 seconds picks the second of the three daily occurrences, so the edit is not made
  // on the one that starts the series.
  const auto found = run(control().eventsOnDay(start.addingTimeInterval(86400)));
  ASSERT_EQ(found.size(), 1u);
  const ZelCore::Event stored = found[0];
  setAllEvents({stored});
  // The full text is kept so that any change to the file shows, not just one to the title or the
  // rule.
  const std::string before = Platform::Testing::readAll(file);

  auto nudges = std::make_shared<EditorTesting::RecordingNudges>(std::make_shared<EditorTesting::CallLog>());
  ZelCore::Event edited = stored;
  // The title alone could be written for one occurrence. Going from COUNT=3 to COUNT=5 makes it a
  // repeat change, and the title must then be held back too.
  edited.title = "Retro";
  edited.recurrence = std::vector<std::string>{"RRULE:FREQ=DAILY;COUNT=5"};
  F::State state(stored.id);
  state.pendingRecurringEdit = edited;
  state.recurringEditRecurrenceBaseline = stored.recurrence;
  auto store = testStore<F>(state, [control = shared(), nudges](Platform::DependencyValues& deps) {
    deps.set<AppleCalendarControlKey>(control);
    deps.set<EventNudgeSchedulerKey>(nudges);
  });
  // The list shows the edited copy and the pending edit ends at once, before the store has
  // accepted or refused the write.
  store.send(F::SaveRecurringEdit{RecurringDeletionOption::thisEvent}, [&](F::State& s) {
    s.allEvents.set({edited});
    s.pendingRecurringEdit.reset();
    s.recurringEditRecurrenceBaseline.reset();
    F::refreshAvailabilityPresentation(s);
  });
  // The refusal comes back through the shared keys and not as an action to receive, so the test
  // waits for idle. The second send finds no pending edit left and serves only to observe the
  // restored list.
  store.runUntilIdle();
  // The refused save puts the stored occurrence back, as the next action sees it.
  store.send(F::SaveRecurringEdit{RecurringDeletionOption::thisEvent}, [&](F::State& s) { s.allEvents.set({stored}); });
  store.finish();

  EXPECT_EQ(Platform::Testing::readAll(file), before) << "nothing is written";
  const auto warning = Platform::Shared(SharedKeys::warning).value();
  ASSERT_TRUE(warning);
  EXPECT_EQ(warning->title, "Error updating event.");
  ASSERT_TRUE(warning->description);
  EXPECT_NE(warning->description->find("whole series"), std::string::npos) << *warning->description;
  const auto shown = Platform::Shared(SharedKeys::allEvents).value().find(stored.id);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->title, "Standup") << "the occurrence shows what the file holds";
}

// A series at 07:00 and 19:00 each day: the editor's "this event" delete of the 19:00 one takes
// exactly that one from the file; after the series moves an hour, a copy read before the move
// deletes nothing.
TEST_F(EventEditorLocalSaveTest, ATwiceDailySeriesLosesExactlyTheChosenOccurrence) {
  // Every 12 hours, six times from 07:00 on 10 June, gives 07:00 and 19:00 on 10, 11 and 12 June.
  const auto file = put("personal", "twice.ics",
                        vcalendar(vevent("twice", utc(2024, 6, 10, 7), 1, "RRULE:FREQ=HOURLY;INTERVAL=12;COUNT=6\r\n")));
  (void)run(control().fetchCalendars());
  // Each call reads the range again through the control, so later uses see the file as it is by
  // then.
  const auto week = [&] { return run(control().eventsInRange(utc(2024, 6, 10), utc(2024, 6, 17))); };
  run(control().applyFetchedEvents(week(), utc(2024, 6, 10), utc(2024, 6, 17)));
  const auto held = allEvents();
  ASSERT_EQ(held.size(), 6u);
  // Both copies are taken before anything is deleted. The first is the one to delete; the second
  // is held unchanged until the series has moved and its start time is out of date.
  const ZelCore::Event afternoon = *std::ranges::find(held, utc(2024, 6, 10, 19), &ZelCore::Event::startDate);
  const ZelCore::Event tuesday = *std::ranges::find(held, utc(2024, 6, 11, 19), &ZelCore::Event::startDate);

  auto nudges = std::make_shared<EditorTesting::RecordingNudges>(std::make_shared<EditorTesting::CallLog>());
  // The event is selected first so that the delete has a selection to clear, which is the only
  // immediate state change expected below.
  Platform::Shared(SharedKeys::selectedEvents).set({afternoon.id});
  auto store = testStore<F>(F::State(afternoon.id), [control = shared(), nudges](Platform::DependencyValues& deps) {
    deps.set<AppleCalendarControlKey>(control);
    deps.set<EventNudgeSchedulerKey>(nudges);
  });
  store.send(F::DeleteRecurringButtonTapped{RecurringDeletionOption::thisEvent}, [](F::State& s) { s.selectedEvents.set({}); });
  store.runUntilIdle();
  // The list changes while the delete runs, after the send was checked. This further action lets
  // the test state compare itself with the shared list.
  store.send(F::DismissDraftAttempted{}, [&](F::State& s) { s.allEvents.set(Platform::Shared(SharedKeys::allEvents).value()); });
  store.finish();
  const auto starts = [&] {
    std::vector<Platform::Date> found;
    for (const auto& event : week()) found.push_back(event.startDate);
    return found;
  };
  // Five of the six starts remain, and only 19:00 on 10 June is gone.
  EXPECT_EQ(starts(), (std::vector<Platform::Date>{utc(2024, 6, 10, 7), utc(2024, 6, 11, 7), utc(2024, 6, 11, 19),
                                                   utc(2024, 6, 12, 7), utc(2024, 6, 12, 19)}));
  // The shared list is checked apart from the calendar read above, since the editor shows the
  // former.
  EXPECT_FALSE(std::ranges::any_of(allEvents(), [&](const ZelCore::Event& e) { return e.id == afternoon.id; }));

  // The whole series an hour later, then the Tuesday 15:00 copy read before the move.
  run(control().updateEvent("twice", {EKEventField{EKEventField::StartDate{utc(2024, 6, 10, 8)}},
                                      EKEventField{EKEventField::EndDate{utc(2024, 6, 10, 9)}}},
                            std::nullopt, Platform::CalendarSpan::futureEvents));
  // With the start moved from 07:00 to 08:00, the evening occurrences fall at 20:00. A deletion
  // still tied to 19:00 would match none of them, and six would come back.
  const auto moved = starts();
  EXPECT_EQ(moved.size(), 5u) << "the deleted occurrence stays deleted when the series moves";
  const std::string text = Platform::Testing::readAll(file);
  // The old copy still says 19:00 on 11 June, where the moved series has no occurrence. The delete
  // must throw and not fall back to the nearest one or to the whole series.
  EXPECT_THROW(run(control().deleteEvent(tuesday, Platform::CalendarSpan::thisEvent)), Platform::CalendarStoreError);
  EXPECT_EQ(starts(), moved) << "nothing else is deleted in its place";
  EXPECT_EQ(Platform::Testing::readAll(file), text);
  EXPECT_EQ(allEvents().size(), moved.size());
}

}  // namespace
}  // namespace Vorna::Testing
