// The field edits: where an edit goes, the change tests, dates, the all-day switch, the
// calendar, the event type and automatic declining, and the refresh chain.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Tests/Planner/EventEditor/EventEditorTestSupport.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"

namespace Vorna::Testing {
namespace {

using namespace std::chrono_literals;
using F = EditorFeature;
using State = EditorState;
using ZelCore::Event;
using ZelCore::EventAutoDeclineMode;
using ZelCore::EventType;
using ZelCore::ResponseStatus;

// --- the change tests

TEST(EventEditorChangeTest, APendingEditDiffersFieldByField) {
  // The rows reach into the attendees by position: 0 is Ann, a guest, and 1 is the user. The base
  // has neither location, repeat rule, decline mode nor link, which the rows about "none" depend
  // on.
  const Event base = EventEditorTest::googleEvent(
      "E1", {person("ann@example.com", "Ann"), person("me@example.com", "Me", true, ResponseStatus::accepted)});
  struct Row {
    const char* name;
    std::function<void(Event&)> edit;
    bool meetPending;
    bool differs;
  };
  // Most fields are compared as they stand, so an empty location or rule differs from an absent
  // one. Two are brought to a common form first: a missing decline mode equals declineNone, and
  // attendees match regardless of order, of capitals in the e-mail and of spaces around e-mail or
  // name.
  const Row rows[] = {
      {"nothing", [](Event&) {}, false, false},
      {"the Meet flag alone", [](Event&) {}, true, true},
      {"the title", [](Event& e) { e.title = "Other"; }, false, true},
      {"an empty location against none", [](Event& e) { e.location = ""; }, false, true},
      {"an empty repeat rule against none", [](Event& e) { e.recurrence = std::vector<std::string>{}; }, false, true},
      {"no decline mode against declineNone", [](Event& e) { e.autoDeclineMode = EventAutoDeclineMode::declineNone; },
       false, false},
      {"the type", [](Event& e) { e.type = EventType::focusTime; }, false, true},
      {"the attendees reordered", [](Event& e) { std::swap(e.attendees[0], e.attendees[1]); }, false, false},
      {"an e-mail in capitals with spaces",
       [](Event& e) { e.attendees[0] = person(" ANN@example.com ", "Ann"); }, false, false},
      {"a name with spaces around it", [](Event& e) { e.attendees[0] = person("ann@example.com", "  Ann "); }, false,
       false},
      {"the user's own reply", [](Event& e) { e.attendees[1].status = ResponseStatus::declined; }, false, true},
      {"a guest's reply", [](Event& e) { e.attendees[0].status = ResponseStatus::accepted; }, false, true},
      {"a link added", [](Event& e) { e.url = "https://example.com/call"; }, false, true},
      {"the calendar", [](Event& e) { e.calendarID = "team"; }, false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Starts from the base again, so each row differs from it by its own edit and no more.
    Event edit = base;
    row.edit(edit);
    EXPECT_EQ(F::pendingEditDiffers(edit, base, row.meetPending), row.differs);
  }
}

// Follows one state through its sources of comparison: the stored event while there is no
// baseline, then the baseline once there is one, with the waiting Meet link counted apart from
// both.
TEST_F(EventEditorTest, TheChangeTestsCompareWithTheirOwnBaselines) {
  Event stored = googleEvent("E1");
  stored.recurringEventId = "S1";
  keep(stored);
  State state("E1");
  // Without a baseline the pending edit is compared with the stored event; without either, no change.
  state.pendingEventEdit = stored;
  EXPECT_FALSE(state.hasPendingEventEditChanges());
  state.pendingAddGoogleMeetOnSave = true;
  EXPECT_TRUE(state.hasPendingEventEditChanges());
  state.pendingEventEdit->title = "Moved";
  // The baseline now says "Moved" while the stored event says "Review". That no change is reported
  // at the end shows that the baseline goes before the stored event.
  state.pendingEventEditBaseline = state.pendingEventEdit;
  EXPECT_TRUE(state.hasPendingEventEditChanges());  // equal to its baseline, but a Meet link waits
  state.pendingAddGoogleMeetOnSave = false;
  EXPECT_FALSE(state.hasPendingEventEditChanges());

  // A series copy: type and decline mode do not count, the fetched rule is the baseline.
  State series("E1");
  series.pendingRecurringEdit = stored;
  series.pendingRecurringEdit->type = EventType::outOfOffice;
  series.pendingRecurringEdit->autoDeclineMode = EventAutoDeclineMode::declineAllConflictingInvitations;
  EXPECT_FALSE(series.hasPendingRecurringEditChanges());
  series.pendingRecurringEdit->recurrence = std::vector<std::string>{"RRULE:FREQ=WEEKLY"};
  // The stored occurrence has no rule, so the weekly one counts as a change until the same rule is
  // set as the baseline.
  EXPECT_TRUE(series.hasPendingRecurringEditChanges());
  series.recurringEditRecurrenceBaseline = std::vector<std::string>{"RRULE:FREQ=WEEKLY"};
  EXPECT_FALSE(series.hasPendingRecurringEditChanges());
  series.pendingRecurringEdit->url = "https://example.com/call";
  EXPECT_TRUE(series.hasPendingRecurringEditChanges());
  // With the stored event gone there is nothing to compare with, so even the added link no longer
  // counts.
  Platform::Shared(SharedKeys::allEvents).remove(std::string("E1"));
  EXPECT_FALSE(series.hasPendingRecurringEditChanges());
}

// --- where an edit goes

TEST_F(EventEditorTest, AnEditReachesExactlyOneCopy) {
  struct Row {
    const char* name;
    bool stored, ownDraft, otherDraft, series;
  };
  // The order of choice matches that of editedEvent(): series copy, own draft, stored event. If an
  // edit went to another copy than the one displayed, the typed text would seem to be lost.
  const Row rows[] = {
      {"the series copy, not the draft of the same id", true, true, false, true},
      {"the own draft, under its lock", false, true, false, false},
      {"a stored event gets its pending edit and baseline", true, false, false, false},
      {"another editor's draft and no stored event: nothing", false, false, true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Platform::SharedTesting::TemporaryHome rowHome;
    if (row.stored) keep(googleEvent("E1"));
    if (row.ownDraft) draft(googleEvent("E1"));
    if (row.otherDraft) draft(googleEvent("D2"));
    State initial("E1");
    if (row.series) initial.pendingRecurringEdit = googleEvent("E1");
    auto store = editor(initial);
    // The lambda lists the changes expected of the state, and the copies it does not mention must
    // stay as they were. In the last row it changes nothing, so the edit has to be dropped
    // silently.
    store.send(F::UpdateEventNotes{"Agenda"}, [&](State& s) {
      if (row.series) {
        s.pendingRecurringEdit->notes = "Agenda";
      } else if (row.ownDraft) {
        // The draft is a shared value, so it is changed in place under its lock; no pending edit
        // or baseline arises for it.
        s.draftEvent.withLock([](std::optional<Event>& d) { d->notes = "Agenda"; });
      } else if (row.stored) {
        // The first edit takes the baseline from the stored event before the new notes go in, so
        // the two differ by the notes alone.
        s.pendingEventEditBaseline = googleEvent("E1");
        s.pendingEventEdit = googleEvent("E1");
        s.pendingEventEdit->notes = "Agenda";
      }
    });
    if (row.stored) EXPECT_EQ(stored("E1")->notes, "");  // nothing is written to the provider's copy
    store.finish();
  }
}

TEST_F(EventEditorTest, AnEqualTitleLeavesTheStateAsItWasAndASecondEditKeepsTheBaseline) {
  keep(googleEvent("E1"));
  auto store = editor(State("E1"));
  // The edit begins even though the text is the same. Edit and baseline are equal afterwards, so
  // this alone does not count as unsaved work.
  store.send(F::UpdateEventTitle{"Review"}, [](State& s) {
    s.pendingEventEdit = googleEvent("E1");
    s.pendingEventEditBaseline = googleEvent("E1");
  });
  // The baseline is not listed here, so it must still hold "Review". Were it renewed with each
  // edit, a comparison would see just the last change.
  store.send(F::UpdateEventTitle{"Plan"}, [](State& s) { s.pendingEventEdit->title = "Plan"; });
  store.send(F::UpdateEventRecurrence{std::vector<std::string>{"RRULE:FREQ=DAILY"}},
             [](State& s) { s.pendingEventEdit->recurrence = std::vector<std::string>{"RRULE:FREQ=DAILY"}; });
  EXPECT_TRUE(store.state().hasPendingEventEditChanges());
  store.finish();
}

// --- dates

TEST_F(EventEditorTest, PickingADayKeepsTheTimesAndTheLength) {
  // `picked` is the midnight of a day and `field` tells which end it is for; the last two dates
  // are the range expected after it.
  struct Row {
    const char* name;
    Platform::Date start, end;
    bool allDay;
    FieldType field;
    Platform::Date picked;
    Platform::Date newStart, newEnd;
  };
  // Whole days are moved and the wall-clock times kept. The multi-day row goes from 10 to 14
  // March, four days, so its end moves from the 12th to the 16th at 10:00. From 10 to 31 March
  // 2024 a shift of 21 times 86400 seconds would start the event at 10:00 instead of 9:00, since
  // the clocks go forward that night. Picking 8 March as the end would put it before the start, so
  // the start goes to the 8th as well and the hour is kept.
  const Row rows[] = {
      {"into the next month", berlinTime(2025, 3, 10, 9), berlinTime(2025, 3, 10, 10), false, FieldType::startDate,
       berlinTime(2025, 4, 2, 0), berlinTime(2025, 4, 2, 9), berlinTime(2025, 4, 2, 10)},
      {"a multi-day event keeps its days", berlinTime(2025, 3, 10, 9), berlinTime(2025, 3, 12, 10), false,
       FieldType::startDate, berlinTime(2025, 3, 14, 0), berlinTime(2025, 3, 14, 9), berlinTime(2025, 3, 16, 10)},
      {"the 31st onto a shorter month", berlinTime(2025, 1, 31, 9), berlinTime(2025, 1, 31, 10), false,
       FieldType::startDate, berlinTime(2025, 2, 28, 0), berlinTime(2025, 2, 28, 9), berlinTime(2025, 2, 28, 10)},
      {"the end of an all-day event", berlinTime(2025, 3, 30, 0), berlinTime(2025, 3, 31, 0), true, FieldType::endDate,
       berlinTime(2025, 4, 2, 0), berlinTime(2025, 3, 30, 0), berlinTime(2025, 4, 2, 0)},
      {"onto the day the clocks go forward", berlinTime(2024, 3, 10, 9), berlinTime(2024, 3, 10, 10), false,
       FieldType::startDate, berlinTime(2024, 3, 31, 0), berlinTime(2024, 3, 31, 9), berlinTime(2024, 3, 31, 10)},
      {"an all-day start across the change keeps midnight", berlinTime(2024, 3, 30, 0), berlinTime(2024, 4, 1, 0),
       true, FieldType::startDate, berlinTime(2024, 3, 31, 0), berlinTime(2024, 3, 31, 0), berlinTime(2024, 4, 2, 0)},
      {"an end before the start moves the start back", berlinTime(2025, 3, 10, 9), berlinTime(2025, 3, 10, 10), false,
       FieldType::endDate, berlinTime(2025, 3, 8, 0), berlinTime(2025, 3, 8, 9), berlinTime(2025, 3, 8, 10)},
      {"an end after the start leaves it", berlinTime(2025, 3, 10, 9), berlinTime(2025, 3, 10, 10), false,
       FieldType::endDate, berlinTime(2025, 3, 11, 0), berlinTime(2025, 3, 10, 9), berlinTime(2025, 3, 11, 10)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows reuse the id E1, so each needs its own home for the event it keeps.
    const Platform::SharedTesting::TemporaryHome rowHome;
    Event event = localEvent("E1");
    event.startDate = row.start;
    event.endDate = row.end;
    event.isAllDay = row.allDay;
    keep(event);
    auto store = editor(State("E1"));
    // The picker holds the picked day itself, at midnight, while the event gets that day with its
    // own time. No UpdateEventFields follows, unlike after TimeSelected.
    store.send(F::DateSelected{row.picked, row.field}, [&](State& s) {
      s.datePickerSelectedDate = row.picked;
      s.pendingEventEditBaseline = event;
      s.pendingEventEdit = event;
      s.pendingEventEdit->startDate = row.newStart;
      s.pendingEventEdit->endDate = row.newEnd;
    });
    store.finish();
  }
}

TEST_F(EventEditorTest, AGoogleAllDayEventMovesByItsDates) {
  // Google's all-day bounds are noon anchors (12:00 UTC) of their dates.
  Event event = googleEvent("E1");
  event.isAllDay = true;
  event.startDate = Platform::Date::fromTimeIntervalSince1970(1'741'608'000);  // 10 March 2025 12:00 UTC
  event.endDate = event.startDate.addingTimeInterval(2 * 86400);            // 12 March
  // Midnight of 20 March in Berlin is still 19 March, 23:00 in UTC, so the day must be read in the
  // local zone. From the 10th to the 20th is ten days, and both bounds move by that and stay at
  // 12:00 UTC.
  const auto range = F::pickedDayRange(event, berlinTime(2025, 3, 20, 0), true);
  EXPECT_EQ(range.startDate, event.startDate.addingTimeInterval(10 * 86400));
  EXPECT_EQ(range.endDate, event.endDate.addingTimeInterval(10 * 86400));
}

// The title is neither a start nor an end, so no pending edit may begin.
TEST_F(EventEditorTest, PickingAnotherFieldsDayOnlyMovesThePicker) {
  keep(localEvent("E1"));
  auto store = editor(State("E1"));
  store.send(F::DateSelected{berlinTime(2025, 5, 1, 0), FieldType::title},
             [](State& s) { s.datePickerSelectedDate = berlinTime(2025, 5, 1, 0); });
  store.finish();
}

// Tries the range calculation alone first, for local events and then for Google's anchors, and
// afterwards the switch through the reducer, which also remembers the timed range.
TEST_F(EventEditorTest, TheAllDaySwitchCoversWholeDaysAndComesBack) {
  struct Row {
    const char* name;
    Platform::Date start, end;
    bool allDay;
    Platform::Date newStart, newEnd;
  };
  // The end of an all-day range is exclusive. 22:00 to 02:00 touches two days and ends at midnight
  // of the 12th, while an event ending at midnight of the 11th does not take in the 11th. Going
  // back, 10 to 13 March has the 12th as its last day, hence noon of the 10th to 13:00 of the
  // 12th. The days of a clock change have 23 or 25 hours, so adding 86400 seconds would miss the
  // next midnight by an hour.
  const Row rows[] = {
      {"one hour", berlinTime(2025, 3, 10, 9), berlinTime(2025, 3, 10, 10), true, berlinTime(2025, 3, 10, 0),
       berlinTime(2025, 3, 11, 0)},
      {"across midnight", berlinTime(2025, 3, 10, 22), berlinTime(2025, 3, 11, 2), true, berlinTime(2025, 3, 10, 0),
       berlinTime(2025, 3, 12, 0)},
      {"ending at midnight", berlinTime(2025, 3, 10, 9), berlinTime(2025, 3, 11, 0), true, berlinTime(2025, 3, 10, 0),
       berlinTime(2025, 3, 11, 0)},
      {"the short day of the change", berlinTime(2024, 3, 31, 9), berlinTime(2024, 3, 31, 10), true,
       berlinTime(2024, 3, 31, 0), berlinTime(2024, 4, 1, 0)},
      {"the long day of the change", berlinTime(2024, 10, 27, 9), berlinTime(2024, 10, 27, 10), true,
       berlinTime(2024, 10, 27, 0), berlinTime(2024, 10, 28, 0)},
      {"three days made timed", berlinTime(2025, 3, 10, 0), berlinTime(2025, 3, 13, 0), false,
       berlinTime(2025, 3, 10, 12), berlinTime(2025, 3, 12, 13)},
      {"the short day made timed", berlinTime(2024, 3, 31, 0), berlinTime(2024, 4, 1, 0), false,
       berlinTime(2024, 3, 31, 12), berlinTime(2024, 3, 31, 13)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Event event = localEvent("E1");
    event.startDate = row.start;
    event.endDate = row.end;
    // The event starts in the opposite state, so each row is a real switch and not a repeat.
    event.isAllDay = !row.allDay;
    // No remembered range is passed, so switching off has to fall back on noon to 13:00.
    const auto range = F::toggledDateRange(event, row.allDay, std::nullopt);
    EXPECT_EQ(range.startDate, row.newStart);
    EXPECT_EQ(range.endDate, row.newEnd);
  }

  // A Google event's switch gives the anchors of the local days, and back the local days, in
  // every zone: east of UTC+12 too, where a local midnight is an anchor's instant of the day before.
  for (const char* zoneName : {"Europe/Berlin", "Pacific/Auckland", "Pacific/Fiji", "Pacific/Kiritimati"}) {
    SCOPED_TRACE(zoneName);
    // Has to come before Calendar::current(), which is to work in this zone. The setting holds for
    // the whole process and not just for this pass of the loop.
    Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier(zoneName));
    const Platform::Calendar calendar = Platform::Calendar::current();
    Platform::DateComponents nine;
    nine.year = 2024;
    nine.month = 6;
    nine.day = 10;
    nine.hour = 9;
    Event google = googleEvent("G1");
    google.startDate = *calendar.dateFrom(nine);
    google.endDate = google.startDate.addingTimeInterval(3600);
    const auto allDay = F::toggledDateRange(google, true, std::nullopt);
    // In Auckland, twelve hours ahead of UTC in June, midnight of the 10th is 12:00 UTC of the
    // 9th, exactly the anchor of the day before. Storing local midnights would therefore shift the
    // event by a day; the result must be the anchors of the 10th and, as the exclusive end, the
    // 11th.
    EXPECT_EQ(EventUtils::anchorDate(allDay.startDate), (Platform::CivilDate{2024, 6, 10}));
    EXPECT_EQ(EventUtils::anchorDate(allDay.endDate), (Platform::CivilDate{2024, 6, 11}));
    EXPECT_EQ(EventUtils::allDayDate(allDay.startDate, calendar.timeZone()), (Platform::CivilDate{2024, 6, 10}));
    // Feeds the anchors back in as Google would hold them, so the way back is tested from the real
    // all-day form and not from the timed event.
    google.isAllDay = true;
    google.startDate = allDay.startDate;
    google.endDate = allDay.endDate;
    const auto timed = F::toggledDateRange(google, false, std::nullopt);
    EXPECT_EQ(EventUtils::localDate(timed.startDate, calendar.timeZone()), (Platform::CivilDate{2024, 6, 10}));
    EXPECT_EQ(calendar.component(Platform::Calendar::Component::hour, timed.startDate), 12);
  }
  // Puts back the zone that berlinTime's expected dates and the later tests count on.
  Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier("Europe/Berlin"));

  // Through the reducer: on keeps the timed range, off restores it exactly.
  Event event = localEvent("E1");
  keep(event);
  auto store = editor(State("E1"));
  const State::TimedDateRange timed{event.startDate, event.endDate};
  // The event is timed already, so this neither begins an edit nor stores a range, and no refresh
  // follows.
  store.send(F::UpdateEventAllDay{false});
  store.send(F::UpdateEventAllDay{true}, [&](State& s) {
    s.previousTimedDateRange = timed;
    s.pendingEventEditBaseline = event;
    s.pendingEventEdit = event;
    s.pendingEventEdit->isAllDay = true;
    s.pendingEventEdit->startDate = berlinTime(2025, 3, 10, 0);
    s.pendingEventEdit->endDate = berlinTime(2025, 3, 11, 0);
  });
  // The refresh chain after a change of time: fields, then location text, then the check of the
  // start. Each is received in this order, and none changes the state here.
  store.receive(F::UpdateEventFields{});
  store.receive(F::UpdateLocationString{});
  store.receive(F::CheckEventWithin15minutes{});
  // The edit must equal the original event again, including its times. Without
  // previousTimedDateRange the event would come back at noon, as in the rows above. The remembered
  // range is not cleared by switching off.
  store.send(F::UpdateEventAllDay{false}, [&](State& s) { s.pendingEventEdit = event; });
  store.receive(F::UpdateEventFields{});
  store.receive(F::UpdateLocationString{});
  store.receive(F::CheckEventWithin15minutes{});
  // Edit and baseline still exist but are equal, so switching on and off again leaves nothing to
  // save.
  EXPECT_FALSE(store.state().hasPendingEventEditChanges());
  store.finish();
}

TEST_F(EventEditorTest, TheTimePickerSetsTheFocusedTimeAndKeepsTheLengthOfAStart) {
  Event event = localEvent("E1");
  // Forty-five minutes, so that a kept length cannot be mistaken for a default of one hour.
  event.endDate = event.startDate.addingTimeInterval(45 * 60);
  keep(event);
  auto store = editor(State("E1"));
  // The button stores which time is being set. TimeSelected carries just a date and has to take
  // the field from focusedField.
  store.send(F::StartTimeButtonTapped{}, [&](State& s) {
    s.datePickerSelectedDate = event.startDate;
    s.showTimePicker = true;
    s.focusedField = FieldType::startTime;
  });
  const Platform::Date later = berlinTime(2025, 3, 10, 14);
  // Picking closes the picker and clears the focus in the same step. A start at 14:00 with 45
  // minutes kept ends at 14:45.
  store.send(F::TimeSelected{later}, [&](State& s) {
    s.showTimePicker = false;
    s.focusedField.reset();
    s.pendingEventEditBaseline = event;
    s.pendingEventEdit = event;
    s.pendingEventEdit->startDate = later;
    s.pendingEventEdit->endDate = later.addingTimeInterval(45 * 60);
  });
  store.receive(F::UpdateEventFields{});
  store.receive(F::UpdateLocationString{});
  store.receive(F::CheckEventWithin15minutes{});
  store.finish();
}

// The stored end is exclusive: an event from 3 March to midnight of the 5th covers the 3rd and the
// 4th, so the picker opens on the 4th.
TEST_F(EventEditorTest, TheEndDateButtonShowsAnAllDayEventsLastDay) {
  Event event = localEvent("E1");
  event.isAllDay = true;
  event.startDate = berlinTime(2025, 3, 3, 0);
  event.endDate = berlinTime(2025, 3, 5, 0);
  keep(event);
  auto store = editor(State("E1"));
  store.send(F::EndDateButtonTapped{}, [](State& s) {
    s.datePickerSelectedDate = berlinTime(2025, 3, 4, 0);
    s.focusedField = FieldType::endDate;
  });
  store.finish();
}

// --- calendar, type and declining

struct CalendarTest : EventEditorTest {
  // One calendar for each case the tests need: the account's own, whose id is the account's
  // address, a second writable one of that account, one that can just be read and belongs to
  // another account, and a local one.
  CalendarTest() {
    using ZelCore::AccessRole;
    using ZelCore::UserCalendar;
    Platform::Shared(SharedKeys::allCalendars)
        .set(Platform::IdentifiedArray<UserCalendar>{
            UserCalendar(AccessRole::owner, "#111111", account, "Me", ZelCore::CalendarSource::googleCalendar(account)),
            UserCalendar(AccessRole::writer, "#222222", "team", "Team", ZelCore::CalendarSource::googleCalendar(account)),
            UserCalendar(AccessRole::reader, "#333333", "primary", "Read",
                         ZelCore::CalendarSource::googleCalendar("other@example.com")),
            UserCalendar(AccessRole::owner, "#444444", "local", "Home", ZelCore::CalendarSource::appleCalendar())});
  }
};

// Both passes begin with a link placeholder and the flag to add Meet on saving. For the draft both
// are dropped at once; for the stored event they stay in the state and the pending edit.
TEST_F(CalendarTest, MovingTheDraftToALocalCalendarDropsItsMeetLinkButAStoredEventKeepsIt) {
  for (const bool isDraft : {true, false}) {
    SCOPED_TRACE(isDraft ? "draft" : "stored");
    Event event = googleEvent(isDraft ? "D" : "E1");
    event.url = F::googleMeetPlaceholderURL();
    isDraft ? draft(event) : keep(event);
    State initial(event.id);
    initial.pendingAddGoogleMeetOnSave = true;
    auto store = editor(initial);
    store.send(F::CalendarSelected{"local"}, [&](State& s) {
      // Id, colour and source change together, as all three are taken from the chosen calendar. A
      // stale source would leave the event counted as Google's.
      const auto moved = [](Event& e) {
        e.calendarID = "local";
        e.color = "#444444";
        e.source = ZelCore::CalendarSource::appleCalendar();
      };
      if (isDraft) {
        s.pendingAddGoogleMeetOnSave = false;
        s.draftEvent.withLock([&](std::optional<Event>& d) {
          moved(*d);
          d->url.reset();
        });
      } else {
        s.pendingEventEditBaseline = event;
        s.pendingEventEdit = event;
        moved(*s.pendingEventEdit);
      }
    });
    // Neither call may change the state: the first names the calendar the event is already in, the
    // second one that is not in the list.
    store.send(F::CalendarSelected{"local"});    // already there
    store.send(F::CalendarSelected{"unknown"});  // no such calendar
    store.finish();
    // Both passes share one home, so the draft is removed before the stored event's turn.
    Platform::Shared(SharedKeys::draftEvent).set(std::nullopt);
  }
}

// "team" is writable and belongs to the same account, yet it is not the account's own calendar.
// The type falls back to the ordinary one, and the decline mode, which belongs to status events,
// goes with it.
TEST_F(CalendarTest, AStatusEventLeavingThePrimaryCalendarBecomesAnOrdinaryEvent) {
  Event event = googleEvent("E1");
  event.type = EventType::outOfOffice;
  event.autoDeclineMode = EventAutoDeclineMode::declineOnlyNewConflictingInvitations;
  keep(event);
  auto store = editor(State("E1"));
  store.send(F::CalendarSelected{"team"}, [&](State& s) {
    s.pendingEventEditBaseline = event;
    s.pendingEventEdit = event;
    s.pendingEventEdit->calendarID = "team";
    s.pendingEventEdit->color = "#222222";
    s.pendingEventEdit->type = EventType::defaultEvent;
    s.pendingEventEdit->autoDeclineMode.reset();
  });
  store.finish();
}

TEST_F(CalendarTest, WhichCalendarsTakeStatusEvents) {
  struct Row {
    const char* calendar;
    bool supports;
  };
  // Being called "primary" does not help a calendar: that one can just be read and is another
  // account's. "gone" is in no list, and an unknown calendar counts as not supporting status
  // events.
  const Row rows[] = {{account, true}, {"team", false}, {"primary", false}, {"local", false}, {"gone", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.calendar);
    State state("E1");
    Event event = googleEvent("E1");
    event.calendarID = row.calendar;
    // The state has no stored event, so the calendar is read from the pending edit. The answer
    // thus follows an unsaved change of calendar.
    state.pendingEventEdit = event;
    EXPECT_EQ(state.supportsGoogleStatusEvents(), row.supports);
    // The ordinary type can be chosen whatever the calendar, even for the unknown one.
    EXPECT_TRUE(state.canSelectEventType(EventType::defaultEvent));
    EXPECT_EQ(state.canSelectEventType(EventType::focusTime), row.supports);
  }
}

TEST_F(CalendarTest, ATypeThatDropsGuestsAsksFirstAndAppliesOnConfirmation) {
  Event event = googleEvent("E1", {person("ann@example.com", "Ann"), person(account, "Me", true)});
  event.url = "https://example.com/call";
  keep(event);
  auto store = editor(State("E1"));
  // Just the warning is set. No pending edit begins before the confirmation, so cancelling has
  // nothing to undo.
  store.send(F::EventTypeSelectionRequested{EventType::focusTime}, [](State& s) {
    s.pendingEventTypeChangeWarning = State::PendingEventTypeChangeWarning{EventType::focusTime, false};
  });
  // Confirming applies the whole change in one step: the type, an explicit declineNone, no link,
  // and of the attendees the user's own entry alone. Ann is dropped.
  store.send(F::ConfirmEventTypeChange{}, [&](State& s) {
    s.pendingEventTypeChangeWarning.reset();
    s.pendingEventEditBaseline = event;
    s.pendingEventEdit = event;
    s.pendingEventEdit->type = EventType::focusTime;
    s.pendingEventEdit->autoDeclineMode = EventAutoDeclineMode::declineNone;
    s.pendingEventEdit->url.reset();
    s.pendingEventEdit->attendees = {person(account, "Me", true)};
    s.participantAvailabilityByEmail[account] = {};  // the renewal fits the entries to who is left
  });
  store.receive(F::UpdateEventFields{});
  store.receive(F::UpdateLocationString{});
  store.receive(F::CheckEventWithin15minutes{});
  // Back to an ordinary event: the decline mode goes, the guests and the link do not come back.
  store.send(F::EventTypeSelectionRequested{EventType::defaultEvent}, [](State& s) {
    // No warning this time: the type is applied at once, since an ordinary event takes away
    // neither guests nor link.
    s.pendingEventEdit->type = EventType::defaultEvent;
    s.pendingEventEdit->autoDeclineMode.reset();
  });
  store.receive(F::UpdateEventFields{});
  store.receive(F::UpdateLocationString{});
  store.receive(F::CheckEventWithin15minutes{});
  store.finish();
}

TEST_F(CalendarTest, TypesAreRefusedDuringASeriesEditAndOnLocalCalendars) {
  Event local = localEvent("E1");
  keep(local);
  auto store = editor(State("E1"));
  // Refused without a warning or an edit, because the local calendar cannot hold status events.
  store.send(F::EventTypeSelectionRequested{EventType::outOfOffice});
  store.finish();
  State series("E2");
  // Nothing is stored for E2, so the series copy is the edited event. It stands for a Google
  // event, which leaves the running series edit as what the request meets.
  series.pendingRecurringEdit = googleEvent("E2");
  auto seriesStore = editor(series);
  seriesStore.send(F::EventTypeSelectionRequested{EventType::outOfOffice});
  // No warning is pending, so cancelling must leave the state as it is.
  seriesStore.send(F::CancelEventTypeChange{});
  seriesStore.finish();
}

TEST_F(EventEditorTest, SwitchingAutomaticDecliningOnKeepsAChosenMode) {
  using M = EventAutoDeclineMode;
  struct Row {
    const char* name;
    EventType type;
    std::optional<M> mode;
    bool enabled;
    M result;
  };
  // Switching off stores declineNone and not an empty mode. Switching on keeps a focus time's
  // "decline all", but an out-of-office event with the same mode is set to declining new
  // invitations only, as is an event that had none.
  const Row rows[] = {
      {"off", EventType::focusTime, M::declineAllConflictingInvitations, false, M::declineNone},
      {"on without a mode", EventType::focusTime, std::nullopt, true, M::declineOnlyNewConflictingInvitations},
      {"on keeps declining all", EventType::focusTime, M::declineAllConflictingInvitations, true,
       M::declineAllConflictingInvitations},
      {"on for out of office", EventType::outOfOffice, M::declineAllConflictingInvitations, true,
       M::declineOnlyNewConflictingInvitations},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Platform::SharedTesting::TemporaryHome rowHome;
    Event event = googleEvent("E1");
    event.type = row.type;
    event.autoDeclineMode = row.mode;
    keep(event);
    auto store = editor(State("E1"));
    // The edit begins in the third row too, where the mode stays the same; it then equals its
    // baseline.
    store.send(F::SetAutoDeclineEnabled{row.enabled}, [&](State& s) {
      s.pendingEventEditBaseline = event;
      s.pendingEventEdit = event;
      s.pendingEventEdit->autoDeclineMode = row.result;
    });
    store.receive(F::UpdateEventFields{});
    store.receive(F::UpdateLocationString{});
    store.receive(F::CheckEventWithin15minutes{});
    store.finish();
  }
}

// --- location, stage and appearance

TEST_F(EventEditorTest, APlaceSetsTheLocationAndItsTextFollowsInTheNextTurn) {
  keep(localEvent("E1"));
  auto store = editor(State("E1"));
  // A place without a title is ignored: no edit begins and no text update follows.
  store.send(F::LocationSelected{{.title = "", .geoLocation = std::nullopt, .radius = 0}});
  // Just the event's location changes in this step. locationString still has its old value until
  // UpdateLocationString arrives, which copies the text from the event.
  store.send(F::LocationSelected{{.title = "Café Nord", .geoLocation = std::nullopt, .radius = 0}}, [](State& s) {
    s.pendingEventEditBaseline = localEvent("E1");
    s.pendingEventEdit = localEvent("E1");
    s.pendingEventEdit->location = "Café Nord";
  });
  store.receive(F::UpdateLocationString{}, [](State& s) { s.locationString = "Café Nord"; });
  // Clearing sets both the text and the location at once, and the location becomes absent rather
  // than empty, which the change test would count as different.
  store.send(F::ClearLocationButtonTapped{}, [](State& s) {
    s.locationString.clear();
    s.pendingEventEdit->location.reset();
  });
  store.finish();
}

TEST_F(EventEditorTest, TheAttendeeListStartsTheRefreshAndAnyOtherStageCancelsIt) {
  keep(googleEvent("E1", {person("ann@example.com", "Ann")}));
  // Makes the fetch last longer than the change of stage below, so it is still running when it
  // should be cancelled.
  fetchDelay = 1s;
  auto store = editor(State("E1"));
  // Entering the list does two things before any answer: it makes an empty entry for each guest
  // and claims the planner's overlay for this event, so the planner knows whose availability it
  // shows.
  store.send(F::SetEditorStage{EventEditorState::attendeeList}, [](State& s) {
    s.editorStage = EventEditorState::attendeeList;
    s.participantAvailabilityByEmail["ann@example.com"] = {};
    s.plannerAvailabilityOverlay.set(
        {.eventEditor = PlannerAvailabilityOverlayEntry{.ownerEventID = "E1",
                                                        .interactionMode = PlannerOverlayInteractionMode::inspection}});
  });
  store.receive(F::RefreshParticipantAvailability{}, [](State& s) {
    s.participantAvailabilityByEmail["ann@example.com"].accessStatus = ParticipantCalendarAccessStatus::probing;
  });
  // The fetch is under way when the details come back: it is cancelled, and the slot goes.
  store.send(F::SetEditorStage{EventEditorState::eventDetails}, [](State& s) {
    s.editorStage = EventEditorState::eventDetails;
    // The overlay is shared with the planner, so leaving the list has to give it up. The entries
    // by e-mail are not listed and stay.
    s.plannerAvailabilityOverlay.set({});
  });
  // Goes past the one-second delay. Had the fetch survived, its result would turn up here as an
  // action nobody expects.
  store.advance(2s);
  // The log shows that the fetch had really started and did so once, so the silence after it comes
  // from the cancellation.
  EXPECT_EQ(log->take(), std::vector<std::string>{"fetch ann@example.com via me@example.com"});
  store.finish();
}

TEST_F(EventEditorTest, AppearingTracksTheScreenAndStartsTheSeriesEditOfAnOccurrence) {
  Event occurrence = localEvent("E1");
  occurrence.recurringEventId = "S1";
  keep(occurrence);
  auto store = editor(State("E1"));
  // The recurringEventId makes the stored event an occurrence, and appearing copies it as the
  // series edit. Title changes then go to that copy.
  store.send(F::OnAppear{}, [&](State& s) { s.pendingRecurringEdit = occurrence; });
  EXPECT_EQ(log->take(), std::vector<std::string>{"screen Event Editor"});
  store.send(F::UpdateEventTitle{"Moved"}, [](State& s) { s.pendingRecurringEdit->title = "Moved"; });
  // A fresh copy here would put the old title back over "Moved", so a second appearance must leave
  // the state alone.
  store.send(F::OnAppear{});  // a series edit already runs
  log->take();
  store.finish();

  // The draft starts no series edit.
  Event ownDraft = localEvent("D");
  // The draft carries a series id as well, so the id alone does not start a series edit; being the
  // draft prevents it.
  ownDraft.recurringEventId = "S1";
  draft(ownDraft);
  auto drafting = editor(State("D"));
  drafting.send(F::OnAppear{});
  drafting.finish();
}

TEST_F(EventEditorTest, ASuggestedSlotMovesBothDatesAndRefreshes) {
  keep(localEvent("E1"));
  auto store = editor(State("E1"));
  const ParticipantAvailabilitySuggestion slot{.startDate = berlinTime(2025, 3, 14, 11),
                                               .endDate = berlinTime(2025, 3, 14, 12)};
  // Start and end come from the slot as they are, so unlike a picked time the event takes on the
  // slot's length. The usual refresh chain follows.
  store.send(F::AttendeeSuggestionSelected{slot}, [&](State& s) {
    s.pendingEventEditBaseline = localEvent("E1");
    s.pendingEventEdit = localEvent("E1");
    s.pendingEventEdit->startDate = slot.startDate;
    s.pendingEventEdit->endDate = slot.endDate;
  });
  store.receive(F::UpdateEventFields{});
  store.receive(F::UpdateLocationString{});
  store.receive(F::CheckEventWithin15minutes{});
  // Changes nothing in the state and sends no further action.
  store.send(F::ClearReminderButtonTapped{});
  store.finish();
}

}  // namespace
}  // namespace Vorna::Testing
