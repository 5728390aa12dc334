/*
 * Drives EventEditorFeature through a test store and checks how its state changes and which
 * provider calls a save makes, in which order. A test seeds the shared keys for stored events,
 * draft and selection, builds a State, sends an action, and receives the response and, after a
 * successful pending edit, the refresh actions. The fakes in `providers` note their calls as text
 * lines, which are compared with an expected list. Shared keys and recorded calls outlive a loop
 * pass, so the tables that compare calls reset both before each row.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorFeature.hpp"
#include "app/Tests/Planner/EventEditor/EventEditorFakes.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {
namespace {

using F = EventEditorFeature;
using Lines = std::vector<std::string>;
using ZelCore::Event;
using ZelCore::EventType;
using ZelCore::Participant;
using ZelCore::ResponseStatus;

const std::string account = "me@example.com";
// Two days (172800 seconds) after the pinned clock, far outside the 900-second join window checked
// near the end, so the join check after a save is expected to change no state.
const Platform::Date meetingStart = Platform::FeatureTest::pinnedDate.addingTimeInterval(2 * 86400);

// The two leading optional fields stay empty. `self` marks the entry of the account's own user,
// whose reply is saved differently from changes to other guests.
Participant attendee(std::string name, std::string email, ResponseStatus status, bool self = false) {
  return Participant(std::nullopt, std::nullopt, std::move(name), std::move(email), self, status);
}

// A stored Google meeting ("g1", provider id "G-1") in the account's "work" calendar.
Event googleMeeting() {
  Event made;
  // The two ids differ so that an expected line shows which one was used: Google updates and moves
  // name "g1", while nudges are cancelled by "G-1".
  made.id = "g1";
  made.eventID = "G-1";
  made.title = "Review";
  made.notes = "Agenda";
  made.startDate = meetingStart;
  made.endDate = meetingStart.addingTimeInterval(3600);
  made.calendarID = "work";
  made.color = "#111111";
  made.source = ZelCore::CalendarSource::googleCalendar(account);
  made.location = "Room 1";
  // The order matters to the rows below: index 0 is the user's own entry, whose status change is
  // sent as attendeeResponseStatus, and index 1 is the guest, whose change is sent as the whole
  // attendees list.
  made.attendees = {attendee("Me", account, ResponseStatus::needsAction, true),
                    attendee("Ann", "ann@example.com", ResponseStatus::accepted)};
  return made;
}

// A stored event of the local calendars ("l1", store identifier "L-1").
Event localMeeting() {
  // Begins as the Google meeting, so title, times, notes and location are equal in both. The
  // weekly rule is added so that a row can remove it.
  Event made = googleMeeting();
  made.id = "l1";
  made.eventID = "L-1";
  made.calendarID = "personal";
  made.source = ZelCore::CalendarSource::appleCalendar();
  made.attendees.clear();
  made.recurrence = std::vector<std::string>{"RRULE:FREQ=WEEKLY"};
  return made;
}

class EventEditorSaveTest : public Platform::FeatureTest {
 protected:
  Platform::TestStore<F> open(F::State state) {
    // The lambda holds its own copy of `providers`, while the tests read calls() from the
    // fixture's member. This works only as long as copies share the fakes behind them, and a test
    // that replaces `providers` must do so before opening its store.
    return testStore<F>(std::move(state), [providers = providers](Platform::DependencyValues& deps) {
      providers.install(deps);
    });
  }
  // The refresh a successful save ends with.
  static void receiveRefresh(Platform::TestStore<F>& store) {
    // The presentation is recomputed with the feature's own helper instead of being written out by
    // hand, so these tests check that the refresh happens, not what it computes.
    store.receive(F::UpdateEventFields{}, [](F::State& s) { F::refreshAvailabilityPresentation(s); });
    // A missing location becomes an empty string: the row that removes the location ends with "",
    // the others with "Room 1".
    store.receive(F::UpdateLocationString{},
                  [](F::State& s) { s.locationString = s.editedEvent().location.value_or(""); });
    store.receive(F::CheckEventWithin15minutes{});
  }
  // The common end of a successful pending-edit save.
  static void endPendingEdit(F::State& s) {
    // Edit and baseline are cleared together, since the next save compares one with the other.
    // Callers write allEvents or selectedEvents before calling this, so that the refresh at the
    // end works on the saved result.
    s.isSavingPendingEventEdit = false;
    s.pendingEventEdit.reset();
    s.pendingEventEditBaseline.reset();
    s.pendingAddGoogleMeetOnSave = false;
    s.pendingEventTypeChangeWarning.reset();
    s.previousTimedDateRange.reset();
    F::refreshAvailabilityPresentation(s);
  }

  // Assigning {} to it between rows drops the recorded calls and also every failure switch set on
  // the fakes, so switches are set after that.
  EditorTesting::RecordingProviders providers;
};

// Each row applies its edit to a copy of the stored event and saves it against the untouched
// original. The names in square brackets are the fields found to differ. Within a row the order is
// fixed: field update, then conference or move, then cache.saveNow, then nudges.cancel.
TEST_F(EventEditorSaveTest, APendingEditReachesItsProviderAsItsChangedFields) {
  using Edit = std::function<void(Event&)>;
  // `merged` is given only where the stored result must differ from what was edited: the
  // conference row, whose placeholder link is not stored, and the row whose move is refused.
  struct Row {
    const char* name;
    Event stored;
    Edit edit;
    Lines calls;
    bool meet = false;            // a conference was queued
    bool moveFails = false;       // the provider kept the event in its calendar
    Edit merged = nullptr;        // the stored event afterwards, from the stored one; default: the edit
  };
  const Row rows[] = {
      {"a new title only", googleMeeting(), [](Event& e) { e.title = "Retro"; },
       {"manager.update g1 work [summary] thisEvent", "cache.saveNow", "nudges.cancel G-1"}},
      {"a start an hour later sends start and end",
       googleMeeting(), [](Event& e) { e.startDate = e.startDate.addingTimeInterval(3600); },
       {"manager.update g1 work [startDate,endDate] thisEvent", "cache.saveNow", "nudges.cancel G-1"}},
      {"a removed location and repeat rule", localMeeting(),
       [](Event& e) {
         // Both fields become empty, yet both are listed in the update. A removal has to reach the
         // provider as a change, or the old location and rule would stay there.
         e.location.reset();
         e.recurrence.reset();
       },
       {"manager.update L-1 personal [location,recurrence] thisEvent", "cache.saveNow", "nudges.cancel L-1"}},
      {"only the own reply", googleMeeting(), [](Event& e) { e.attendees[0].status = ResponseStatus::accepted; },
       {"manager.update g1 work [attendeeResponseStatus] thisEvent", "cache.saveNow", "nudges.cancel G-1"}},
      {"a renamed guest sends the whole list", googleMeeting(),
       [](Event& e) { e.attendees[1] = attendee("Ann Lee", "ann@example.com", ResponseStatus::accepted); },
       {"manager.update g1 work [attendees] thisEvent", "cache.saveNow", "nudges.cancel G-1"}},
      {"a focus time's decline mode",
       [] {
         // The type is already focusTime in the stored event, so baseline and edit agree on it and
         // only the decline mode differs. A change of type would replace the event instead of
         // updating it, as the next test shows.
         Event e = googleMeeting();
         e.type = EventType::focusTime;
         return e;
       }(),
       [](Event& e) { e.autoDeclineMode = ZelCore::EventAutoDeclineMode::declineAllConflictingInvitations; },
       {"manager.update g1 work [statusEventProperties] thisEvent", "cache.saveNow", "nudges.cancel G-1"}},
      {"a queued conference after the fields, its placeholder never sent",
       googleMeeting(),
       [](Event& e) {
         // Title and link both change, but only summary is sent. The conference is asked for by
         // its own call once the update is done.
         e.title = "Retro";
         e.url = F::googleMeetPlaceholderURL();
       },
       {"manager.update g1 work [summary] thisEvent", "google.meet me@example.com work g1 none", "cache.saveNow",
        "nudges.cancel G-1"},
       true, false, [](Event& e) { e.title = "Retro"; }},
      {"a Google move after the fields", googleMeeting(),
       [](Event& e) {
         // Of the three changes only the notes are sent as a field, with "" counting as different
         // from "Agenda". The calendar goes through google.move, and the colour that came with it
         // is not sent at all.
         e.calendarID = "home";
         e.color = "#222222";
         e.notes = "";
       },
       {"manager.update g1 work [description] thisEvent", "google.move g1 work->home none", "cache.saveNow",
        "nudges.cancel G-1"}},
      {"a local move by the store identifier", localMeeting(), [](Event& e) { e.calendarID = "family"; },
       {"local.move L-1->family", "cache.saveNow", "nudges.cancel L-1"}},
      {"a move that did not happen keeps the stored calendar", googleMeeting(),
       [](Event& e) {
         // The update succeeds and the move does not, so the stored event ends with the title
         // "Retro" but still in "work" with its old colour.
         e.calendarID = "home";
         e.title = "Retro";
       },
       {"manager.update g1 work [summary] thisEvent", "google.move g1 work->home none", "cache.saveNow",
        "nudges.cancel G-1"},
       false, true, [](Event& e) { e.title = "Retro"; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Without this, events, selection and warnings of the previous row would still be in the
    // shared keys.
    Platform::SharedTesting::resetAllKeys();
    providers = {};
    providers.google->moves = !row.moveFails;
    Platform::Shared(SharedKeys::allEvents).set({row.stored});
    Platform::Shared(SharedKeys::selectedEvents).set({row.stored.id});
    F::State state(row.stored.id);
    Event edited = row.stored;
    row.edit(edited);
    // A save needs both halves: the edit holds the wanted values and the baseline the values it
    // started from.
    state.pendingEventEdit = edited;
    state.pendingEventEditBaseline = row.stored;
    state.pendingAddGoogleMeetOnSave = row.meet;
    auto store = open(std::move(state));
    store.send(F::SavePendingEventEdit{}, [](F::State& s) { s.isSavingPendingEventEdit = true; });
    // calendarMoved is true also in rows that ask for no move. Only a move that was asked for and
    // refused reports false.
    F::PendingEventSaveOutcome outcome = F::PendingEventSaveOutcome::updated();
    outcome.calendarMoved = !row.moveFails;
    store.receive(F::SavePendingEventEditResponse{outcome}, [&](F::State& s) {
      Event merged = row.stored;
      (row.merged ? row.merged : row.edit)(merged);
      // The list is expected to hold exactly one event, the stored one with the accepted changes,
      // under its old id.
      s.allEvents.set({merged});
      endPendingEdit(s);
    });
    receiveRefresh(store);
    store.finish();
    EXPECT_EQ(providers.calls(), row.calls);
  }
}

// Turning a meeting into focus time cannot be done by an update here: a new event is added first
// and the old one deleted after. If that delete is refused, the new event is deleted again, so the
// calendar does not end up with both.
TEST_F(EventEditorSaveTest, AGoogleEventOfAnotherKindIsCreatedAnewAndTheOldOneDeleted) {
  for (const bool oldDeleteFails : {false, true}) {
    SCOPED_TRACE(oldDeleteFails ? "the old event could not be deleted" : "replaced");
    Platform::SharedTesting::resetAllKeys();
    providers = {};
    // Only "g1" is refused. The delete of "new-1" that undoes the creation is not blocked.
    if (oldDeleteFails) providers.google->refusedDeletes = {"g1"};
    const Event stored = googleMeeting();
    Platform::Shared(SharedKeys::allEvents).set({stored});
    Platform::Shared(SharedKeys::selectedEvents).set({"g1"});
    F::State state("g1");
    Event edited = stored;
    F::applyEventType(edited, EventType::focusTime);
    state.pendingEventEdit = edited;
    state.pendingEventEditBaseline = stored;
    auto store = open(std::move(state));
    store.send(F::SavePendingEventEdit{}, [](F::State& s) { s.isSavingPendingEventEdit = true; });
    if (oldDeleteFails) {
      // Received by type alone, without comparing the payload. Just the saving flag drops, so edit
      // and baseline are still there for another try.
      store.receive<F::SavePendingEventEditResponse>([](F::State& s) { s.isSavingPendingEventEdit = false; });
      EXPECT_EQ(providers.calls(), (Lines{"google.add work Review", "google.delete me@example.com work g1",
                                          "google.delete me@example.com work new-1"}))
          << "no update is sent, and the new event does not stay beside the old one";
      // An assertion that stops the test, because the next line dereferences the warning.
      ASSERT_TRUE(Platform::Shared(SharedKeys::warning).value());
      EXPECT_EQ(Platform::Shared(SharedKeys::warning).value()->title, "Error saving event.");
    } else {
      // The outcome carries the new id and the selection follows it from "g1" to "new-1". Unlike a
      // plain update, a replacement also asks for the editor to be dismissed.
      store.receive(F::SavePendingEventEditResponse{F::PendingEventSaveOutcome::replaced("new-1")}, [](F::State& s) {
        s.selectedEvents.set({"new-1"});
        s.shouldDismissAfterSave = true;
        endPendingEdit(s);
      });
      receiveRefresh(store);
      // The nudge is cancelled under "G-1", the provider id of the event that was deleted, not
      // under the new one.
      EXPECT_EQ(providers.calls(),
                (Lines{"google.add work Review", "google.delete me@example.com work g1", "nudges.cancel G-1"}));
    }
    store.finish();
  }
}

// Covers two ways of having nothing to save: an edit equal to its baseline, and no edit at all.
// Sending without a state lambda means that no change is expected, so even the saving flag must
// stay down.
TEST_F(EventEditorSaveTest, NothingToSaveStartsNothing) {
  const Event stored = googleMeeting();
  Platform::Shared(SharedKeys::allEvents).set({stored});
  F::State unchanged("g1");
  unchanged.pendingEventEdit = stored;
  unchanged.pendingEventEditBaseline = stored;
  auto store = open(unchanged);
  store.send(F::SavePendingEventEdit{});
  store.finish();
  F::State noEdit("g1");
  auto second = open(noEdit);
  second.send(F::SavePendingEventEdit{});
  second.finish();
  EXPECT_TRUE(providers.calls().empty());
}

TEST_F(EventEditorSaveTest, AFailedSaveKeepsTheEditForAnotherTry) {
  const Event stored = googleMeeting();
  Platform::Shared(SharedKeys::allEvents).set({stored});
  // The refusal comes at the first provider call, so the expected list ends there: no conference,
  // no cache save and no cancelled nudge.
  providers.manager->refuseUpdate = true;
  F::State state("g1");
  Event edited = stored;
  edited.title = "Retro";
  state.pendingEventEdit = edited;
  state.pendingEventEditBaseline = stored;
  // The queued conference has to survive the failure along with the edit. Nothing below expects
  // this flag to change, so a retry can still ask for it.
  state.pendingAddGoogleMeetOnSave = true;
  auto store = open(state);
  store.send(F::SavePendingEventEdit{}, [](F::State& s) { s.isSavingPendingEventEdit = true; });
  store.receive<F::SavePendingEventEditResponse>([](F::State& s) { s.isSavingPendingEventEdit = false; });
  store.finish();
  EXPECT_EQ(providers.calls(), Lines{"manager.update g1 work [summary] thisEvent"});
  ASSERT_TRUE(Platform::Shared(SharedKeys::warning).value());
  EXPECT_EQ(Platform::Shared(SharedKeys::warning).value()->title, "Error saving event.");
}

// Unlike a pending edit, a draft has no baseline: the whole event is added first, and the
// conference follows because it needs the new event's id. A refused conference undoes the creation
// but leaves the draft.
TEST_F(EventEditorSaveTest, ADraftIsCreatedAtItsProviderWithAQueuedConference) {
  struct Row {
    const char* name;
    ZelCore::CalendarSource source;
    bool meet, refuseMeet;
    Lines calls;
  };
  const Row rows[] = {
      {"a local draft", ZelCore::CalendarSource::appleCalendar(), false, false, {"local.add work Standup"}},
      {"a Google draft without the placeholder link, then its conference",
       ZelCore::CalendarSource::googleCalendar(account), true, false,
       {"google.add work Standup", "google.meet me@example.com work new-1 none"}},
      {"a refused conference deletes the new event once", ZelCore::CalendarSource::googleCalendar(account), true,
       true, {"google.add work Standup", "google.meet me@example.com work new-1 none",
              "google.delete me@example.com work new-1"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Platform::SharedTesting::resetAllKeys();
    providers = {};
    providers.google->refuseMeet = row.refuseMeet;
    // Set in all rows, including the refused one, where the checks below require that "new-1" is
    // found neither among the stored events nor among the pending creations.
    providers.google->publishAdded = true;
    Event draft = googleMeeting();
    draft.id = "d1";
    draft.title = "Standup";
    draft.source = row.source;
    // Imitates a draft whose user already chose a conference: the link is only a placeholder and
    // must be taken off before the event is sent.
    if (row.meet) draft.url = F::googleMeetPlaceholderURL();
    Platform::Shared(SharedKeys::draftEvent).set(draft);
    Platform::Shared(SharedKeys::selectedEvents).set({"d1"});
    F::State state("d1");
    state.pendingAddGoogleMeetOnSave = row.meet;
    auto store = open(state);
    store.send(F::SaveDraftEvent{}, [](F::State& s) { s.isSavingDraftEvent = true; });
    if (row.refuseMeet) {
      store.receive<F::SaveDraftEventResponse>([](F::State& s) { s.isSavingDraftEvent = false; });
      EXPECT_TRUE(Platform::Shared(SharedKeys::draftEvent).value()) << "the draft stays for another try";
      EXPECT_FALSE(Platform::Shared(SharedKeys::allEvents).value().find("new-1"));
      EXPECT_FALSE(Platform::Shared(SharedKeys::pendingGoogleEventCreations).value().contains("new-1"));
    } else {
      store.receive(F::SaveDraftEventResponse{}, [&](F::State& s) {
        s.isSavingDraftEvent = false;
        s.pendingAddGoogleMeetOnSave = false;
        // On success the draft is gone and the selection, which pointed to "d1", is emptied rather
        // than moved to the new event.
        s.draftEvent.set(std::nullopt);
        s.selectedEvents.set({});
        s.shouldDismissAfterSave = true;
        // A Google event is expected in the list straight away, under the id the provider gave it.
        // The local row expects no change to allEvents.
        if (row.source.isGoogle()) {
          Event created = draft;
          created.id = created.eventID = "new-1";
          // The stored event keeps showing the placeholder, although the event handed to Google
          // had no link.
          created.url = row.meet ? std::optional(F::googleMeetPlaceholderURL()) : std::nullopt;
          s.allEvents.set({created});
        }
      });
    }
    store.finish();
    EXPECT_EQ(providers.calls(), row.calls);
    if (row.source.isGoogle()) {
      // Also reached after a refused conference: the fake still lists what was added even though
      // it was deleted later. The size check protects the access to index 0.
      ASSERT_EQ(providers.google->added.size(), 1u);
      EXPECT_FALSE(providers.google->added[0].url) << "the placeholder never goes to Google";
    }
  }
}

// The draft is "d1" while the editor was opened for "other". The ids must match, or one editor
// could save a draft that belongs to another.
TEST_F(EventEditorSaveTest, OnlyTheEditorsOwnDraftIsSaved) {
  Event draft = googleMeeting();
  draft.id = "d1";
  Platform::Shared(SharedKeys::draftEvent).set(draft);
  auto store = open(F::State("other"));
  store.send(F::SaveDraftEvent{});
  store.finish();
  EXPECT_TRUE(providers.calls().empty());
}

TEST_F(EventEditorSaveTest, AMeetLinkIsQueuedForAStoredEventOrTheDraftAndRequestedOtherwise) {
  const Event stored = googleMeeting();
  {
    SCOPED_TRACE("a stored event begins its pending edit with the placeholder");
    Platform::Shared(SharedKeys::allEvents).set({stored});
    auto store = open(F::State("g1"));
    // Nothing is sent to a provider yet. The state gets an edit that differs from its baseline
    // only by the placeholder link, and the flag makes the later save ask for the conference.
    store.send(F::AddGoogleMeetConfirmed{}, [&](F::State& s) {
      s.pendingAddGoogleMeetOnSave = true;
      Event edited = stored;
      edited.url = F::googleMeetPlaceholderURL();
      s.pendingEventEdit = edited;
      s.pendingEventEditBaseline = stored;
    });
    store.finish();
  }
  {
    SCOPED_TRACE("a local event and a series edit take none");
    Platform::Shared(SharedKeys::allEvents).set({localMeeting(), stored});
    auto local = open(F::State("l1"));
    local.send(F::AddGoogleMeetConfirmed{});
    local.finish();
    F::State series("g1");
    // The event itself is an ordinary Google one that would accept a link, so the pending series
    // edit alone is what makes the action do nothing.
    series.pendingRecurringEdit = stored;
    auto store = open(series);
    store.send(F::AddGoogleMeetConfirmed{});
    store.finish();
  }
  {
    SCOPED_TRACE("an event no longer stored asks Google at once");
    // Empties the stored events, so account, calendar and id for the request can only come from
    // the pending edit set below.
    Platform::SharedTesting::resetAllKeys();
    F::State gone("g1");
    gone.pendingEventEdit = stored;
    auto store = open(gone);
    store.send(F::AddGoogleMeetConfirmed{}, [](F::State& s) { s.isAddingGoogleMeet = true; });
    store.receive<F::AddGoogleMeetResponse>([](F::State& s) { s.isAddingGoogleMeet = false; });
    store.finish();
    // `providers` is not reset within this test, so a single line here also proves that the two
    // blocks above called no provider.
    EXPECT_EQ(providers.calls(), Lines{"google.meet me@example.com work g1 none"});
  }
}

TEST_F(EventEditorSaveTest, ATypedLinkIsKeptOnlyWhenItIsAWebAddress) {
  struct Row {
    const char* name;
    std::optional<std::string> typed;
    std::optional<std::string> url;
  };
  const Row rows[] = {
      {"trimmed", " https://zoom.example.com/j/1 \n", "https://zoom.example.com/j/1"},
      {"a bare host name gets https", "zoom.example.com/j/1", "https://zoom.example.com/j/1"},
      {"http stays", "http://meet.example.com", "http://meet.example.com"},
      {"blanks remove it", "  \n", std::nullopt},
      {"nothing removes it", std::nullopt, std::nullopt},
      {"another scheme", "ftp://files.example.com/a", std::nullopt},
      {"a mail address", "mailto:ann@example.com", std::nullopt},
      {"no host", "https://", std::nullopt},
      {"words", "call me maybe", std::nullopt},
      {"no dot", "localhost/x", std::nullopt},
      {"a host with its port", "meet.example.com:8443/r/1", "https://meet.example.com:8443/r/1"},
      {"an e-mail address", "ann@example.com", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Event stored = googleMeeting();
    // The event starts with a link, so the rows ending in nullopt show that unusable input removes
    // the old link instead of leaving it in place.
    stored.url = "https://old.example.com";
    Platform::Shared(SharedKeys::allEvents).set({stored});
    F::State state("g1");
    // Starts as true and is expected to become false in every row: typing a link, even an unusable
    // one, withdraws the queued conference.
    state.pendingAddGoogleMeetOnSave = true;
    auto store = open(state);
    store.send(F::SaveVideoCallLink{row.typed}, [&](F::State& s) {
      s.pendingAddGoogleMeetOnSave = false;
      Event edited = stored;
      edited.url = row.url;
      s.pendingEventEdit = edited;
      s.pendingEventEditBaseline = stored;
    });
    store.finish();
  }
}

// The limits are inclusive: 15 * 60 = 900 seconds before or after still counts, 901 does not. An
// event without a start is never within the window.
TEST_F(EventEditorSaveTest, TheJoinWindowIsFifteenMinutesEitherSide) {
  const Platform::Date now = pinnedDate;
  EXPECT_TRUE(F::isWithin15Minutes(now.addingTimeInterval(-900), now));
  EXPECT_TRUE(F::isWithin15Minutes(now.addingTimeInterval(900), now));
  EXPECT_FALSE(F::isWithin15Minutes(now.addingTimeInterval(901), now));
  EXPECT_FALSE(F::isWithin15Minutes(now.addingTimeInterval(-901), now));
  EXPECT_FALSE(F::isWithin15Minutes(std::nullopt, now));
}

// Only the dismiss flag and the baseline are reset. The baseline is set here without an edit
// beside it, to show that it is cleared on its own.
TEST_F(EventEditorSaveTest, EndingTheSaveFlowClearsItsFlagAndBaseline) {
  F::State state("g1");
  state.shouldDismissAfterSave = true;
  state.pendingEventEditBaseline = googleMeeting();
  auto store = open(state);
  store.send(F::SaveFlowDismissed{}, [](F::State& s) {
    s.shouldDismissAfterSave = false;
    s.pendingEventEditBaseline.reset();
  });
  store.finish();
}

}  // namespace
}  // namespace Vorna
