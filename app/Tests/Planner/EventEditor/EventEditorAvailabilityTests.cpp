// The attendees' availability on the attendee list: the 350 ms pause, the entries' states, the
// overlay slot and the free slots.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/PlannerKeys.hpp"
#include "app/Tests/Planner/EventEditor/EventEditorTestSupport.hpp"

namespace Vorna::Testing {
namespace {

using namespace std::chrono_literals;
using F = EditorFeature;
using State = EditorState;
using ZelCore::Event;
using Access = ParticipantCalendarAccessStatus;
using Visibility = ParticipantCalendarVisibility;

// Makes a one-hour event whose id and eventID are the same string. The id is copied before the
// move, because the string must not be read once it has been moved from.
Event busy(std::string id, Platform::Date start, ZelCore::EventType type = ZelCore::EventType::defaultEvent) {
  Event e;
  e.id = id;
  e.eventID = std::move(id);
  e.startDate = start;
  e.endDate = start.addingTimeInterval(3600);
  e.type = type;
  return e;
}

struct AvailabilityTest : EventEditorTest {
  // The spaces around Ann's name are deliberate: the overlay is later expected to show it as
  // "Ann". Bo and the user get no entry in calendars, which is what makes their reads fail.
  Event meeting = googleEvent("E1", {person("bo@example.com", "Bo"), person("ann@example.com", " Ann "),
                                     person(account, "Me", true)});
  Event annBusy = busy("a1", berlinTime(2025, 3, 13, 10));
  // Because of its type, this event is expected under workingLocationEvents and not among Ann's
  // busy times, so it does not block a free slot.
  Event annOffice = busy("a2", berlinTime(2025, 3, 13, 8), ZelCore::EventType::workingLocation);

  // The meeting runs from 10:00 to 11:00 in Berlin, the same hour as annBusy, so its own time
  // cannot be offered as free.
  AvailabilityTest() {
    meeting.startDate = berlinTime(2025, 3, 13, 10);
    meeting.endDate = berlinTime(2025, 3, 13, 11);
    keep(meeting);
    // Ann's calendar also holds the edited event itself; Bo's and the user's cannot be read.
    Event itself = busy(meeting.eventID, meeting.startDate);
    // The last event carries the meeting's own eventID. The expected busyEvents hold annBusy
    // alone, so the edited event must not count as a conflict with itself.
    calendars["ann@example.com"] = {annBusy, annOffice, itself};
  }
  // Sets the stage directly instead of sending SetEditorStage, so a test starts on the list
  // without the refresh which that action triggers.
  State onList() {
    State state("E1");
    state.editorStage = EventEditorState::attendeeList;
    return state;
  }
  // Without participants this is still a present slot owned by E1, which is different from an
  // overlay whose eventEditor is empty.
  static PlannerAvailabilityOverlayEntry slot(std::vector<PlannerAvailabilityOverlayParticipant> participants = {}) {
    return {.ownerEventID = "E1", .interactionMode = PlannerOverlayInteractionMode::inspection,
            .participants = std::move(participants)};
  }
};

TEST_F(AvailabilityTest, RangeChangesArePausedThenEveryAttendeeIsReadAndMerged) {
  auto store = editor(onList());
  // The expected first effect of a range change: a default entry for each attendee, the user
  // included, before anything has been read.
  const auto everybody = [](State& s) {
    for (const char* email : {"ann@example.com", "bo@example.com", account}) s.participantAvailabilityByEmail[email] = {};
  };
  store.send(F::PlannerDisplayRangeChanged{}, everybody);
  store.advance(200ms);
  // Restarts the pause. Counted from the first change this is 200 ms, so the check after 349 ms
  // more falls at 549 ms and must still find no read; the refresh comes at 550 ms.
  store.send(F::PlannerDisplayRangeChanged{});
  store.advance(349ms);
  EXPECT_TRUE(log->take().empty());
  store.advance(1ms);
  // All entries turn to probing and the slot is claimed with no participants before the batch
  // answers, so the planner already knows who owns the overlay.
  store.receive(F::RefreshParticipantAvailability{}, [](State& s) {
    for (auto& [email, entry] : s.participantAvailabilityByEmail) entry.accessStatus = Access::probing;
    s.plannerAvailabilityOverlay.set({.eventEditor = slot()});
  });
  // Taken before the response arrives, since the same window must be stored as lastFetchedWindow.
  const auto window = F::participantFetchWindow(store.state());
  store.receive<F::ParticipantAvailabilityBatchResponse>([&](State& s) {
    auto& ann = s.participantAvailabilityByEmail["ann@example.com"];
    // A successful read leaves the calendar hidden; drawing it needs the separate toggle further
    // down.
    ann = {.accessStatus = Access::available, .visibility = Visibility::hidden, .busyEvents = {annBusy},
           .workingLocationEvents = {annOffice}, .lastFetchedWindow = window};
    // A calendar that cannot be read ends as unavailable and does not stay in probing.
    for (const char* email : {"bo@example.com", account}) {
      s.participantAvailabilityByEmail[email] = {.accessStatus = Access::unavailable};
    }
    // Must come after the entries are filled in, because the suggestions are computed from them.
    // It uses the feature's own function, so it shows only that the result is stored; the loop
    // below checks the slots themselves.
    s.participantAvailabilitySuggestions = F::refreshAvailabilitySuggestions(s);
  });
  EXPECT_EQ(log->take().size(), 3U);
  // Free slots avoid Ann's meeting and are offered although she is not drawn.
  const auto& slots = store.state().participantAvailabilitySuggestions;
  ASSERT_FALSE(slots.empty());
  // Touching is allowed: a slot ending at exactly 10:00 or starting at exactly 11:00 does not
  // overlap Ann's meeting.
  for (const auto& free : slots) {
    EXPECT_TRUE(free.endDate <= annBusy.startDate || free.startDate >= annBusy.endDate);
  }

  // Showing Ann draws her busy times in her colour under her trimmed name; Bo cannot be shown.
  store.send(F::ToggleParticipantCalendarVisibility{person("bo@example.com")});
  // The address is given in capitals, yet the entry keyed in lower case must change, so the lookup
  // cannot depend on case.
  store.send(F::ToggleParticipantCalendarVisibility{person("ANN@example.com")}, [&](State& s) {
    s.participantAvailabilityByEmail["ann@example.com"].visibility = Visibility::shown;
    s.plannerAvailabilityOverlay.set(
        {.eventEditor = slot({{.email = "ann@example.com", .displayName = "Ann",
                               .colorHex = PlannerAvailabilityOverlayParticipant::colorHexFor("ann@example.com"),
                               .events = {annBusy}}})});
  });
  // A later failure keeps what was read; nothing is read again within the window.
  store.send(F::ParticipantAvailabilityBatchResponse{{ParticipantCalendarFetchOutcome::failure("ann@example.com")}});
  store.send(F::RefreshParticipantAvailability{});
  store.send(F::PlannerDisplayRangeChanged{});
  // A full second is well past the 350 ms pause, so a refresh started by the range change would
  // have shown up in the log by now.
  store.advance(1s);
  EXPECT_TRUE(log->take().empty());
  store.finish();
}

TEST_F(AvailabilityTest, ARangeChangeAwayFromTheListCancelsThePause) {
  auto store = editor(onList());
  store.send(F::PlannerDisplayRangeChanged{}, [](State& s) {
    for (const char* email : {"ann@example.com", "bo@example.com", account}) s.participantAvailabilityByEmail[email] = {};
  });
  store.send(F::SetEditorStage{EventEditorState::eventDetails},
             [](State& s) { s.editorStage = EventEditorState::eventDetails; });
  // Away from the list this action is expected to change no state. The second that follows
  // outlasts the pause begun above, so a timer still running would reach the log.
  store.send(F::PlannerDisplayRangeChanged{});
  store.advance(1s);
  EXPECT_TRUE(log->take().empty());
  store.finish();
}

TEST_F(AvailabilityTest, ALocalEventHasNoSlotAndNoSuggestions) {
  Event local = localEvent("E2");
  // The attendees are the meeting's own, Ann's entry is already available and shown, and the list
  // stage is opened, so the event being local is what keeps slot and suggestions away.
  local.attendees = meeting.attendees;
  keep(local);
  // A slot left by E1, so that the expected clearing of the overlay is a visible change.
  Platform::Shared(SharedKeys::plannerAvailabilityOverlay).set({.eventEditor = slot()});
  State state("E2");
  state.participantAvailabilityByEmail["ann@example.com"] = {.accessStatus = Access::available,
                                                             .visibility = Visibility::shown};
  auto store = editor(state);
  store.send(F::SetEditorStage{EventEditorState::attendeeList}, [](State& s) {
    s.editorStage = EventEditorState::attendeeList;
    // Only the missing entries are added; Ann's keeps the status and visibility it had.
    s.participantAvailabilityByEmail["bo@example.com"] = {};
    s.participantAvailabilityByEmail[account] = {};
    s.plannerAvailabilityOverlay.set({});
  });
  // The refresh still arrives but changes nothing: no entry turns to probing and no calendar is
  // read.
  store.receive(F::RefreshParticipantAvailability{});
  EXPECT_TRUE(log->take().empty());
  store.finish();
}

TEST_F(AvailabilityTest, SuggestionsNeedATimedEventAndAReadableCalendar) {
  State state = onList();
  EXPECT_TRUE(F::refreshAvailabilitySuggestions(state).empty());  // nobody available
  // One readable calendar is enough, even with no busy events in it; Bo and the user have no
  // entries here.
  state.participantAvailabilityByEmail["ann@example.com"] = {.accessStatus = Access::available};
  EXPECT_FALSE(F::refreshAvailabilitySuggestions(state).empty());
  state.pendingEventEdit = meeting;
  // The pending edit is used in place of the stored meeting, which is still valid. Its end is now
  // 09:59 against a start of 10:00, so there is no duration to look for.
  state.pendingEventEdit->endDate = meeting.startDate.addingTimeInterval(-60);  // ends before it starts
  EXPECT_TRUE(F::refreshAvailabilitySuggestions(state).empty());
  // Copies the meeting afresh, so that being all-day is the one thing that rules it out.
  state.pendingEventEdit = meeting;
  state.pendingEventEdit->isAllDay = true;
  EXPECT_TRUE(F::refreshAvailabilitySuggestions(state).empty());
}

// Calls the overlay functions on a plain value without a store. Applying the same state twice must
// leave an equal overlay, and a state for another event takes the slot over even though E1 has not
// cleared it.
TEST_F(AvailabilityTest, TheSameSlotIsNotWrittenTwiceAndAnotherEventReplacesIt) {
  PlannerAvailabilityOverlayState overlay;
  const State state = onList();
  F::applyEditorOverlayEntry(overlay, state, {});
  EXPECT_EQ(overlay.eventEditor, slot());
  const PlannerAvailabilityOverlayState before = overlay;
  F::applyEditorOverlayEntry(overlay, state, {});
  EXPECT_EQ(overlay, before);
  State other("E9");
  F::applyEditorOverlayEntry(overlay, other, {});
  EXPECT_EQ(overlay.eventEditor->ownerEventID, "E9");
  F::clearEditorOverlayEntry(overlay);
  EXPECT_FALSE(overlay.eventEditor);
}

}  // namespace
}  // namespace Vorna::Testing
