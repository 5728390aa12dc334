/*
 * Checks how an edited event is compared with its baseline to find the fields to send, and how a
 * saved edit is laid over a stored event that may have changed meanwhile. The comparison gives its
 * fields in a fixed order and leaves out whatever is unchanged. The merge uses the same two
 * versions to tell what the user touched and keeps the stored values elsewhere. Most tests are
 * tables whose rows hold small functions that edit a copy of one sample event, so a new case
 * usually needs only a new row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Sources/Planner/EventEditor/EventEditDiff.hpp"
#include "app/Tests/Planner/EventEditor/EventEditorFakes.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

namespace {

using Field = CalendarEventField;
using ZelCore::EventAutoDeclineMode;
using ZelCore::EventType;
using ZelCore::Participant;
using ZelCore::ResponseStatus;

// Kept at namespace scope so that the captureless lambdas in the tables can use it.
const Platform::Date reviewStart = Platform::Date(1'773'133'200);  // 10 March 2026 09:00 UTC

Participant guest(std::string name, std::string email, ResponseStatus status = ResponseStatus::accepted,
                   bool self = false) {
  return Participant(std::nullopt, std::nullopt, std::move(name), std::move(email), self, status);
}

// Starts with its optional fields filled, so that a row can test a removal as easily as a change.
// The order of the attendees matters, because the tables reach them by index: 0 is the user's own
// entry, 1 is Ann and 2 is Bo. Each call returns a fresh event, so rows cannot affect one another.
ZelCore::Event review() {
  ZelCore::Event made;
  made.id = "g1";
  made.eventID = "g1";
  made.title = "Review";
  made.notes = "Agenda";
  made.startDate = reviewStart;
  made.endDate = reviewStart.addingTimeInterval(3600);
  made.calendarID = "work";
  made.color = "#111111";
  made.source = ZelCore::CalendarSource::googleCalendar("me@example.com");
  made.location = "Room 1";
  made.recurrence = std::vector<std::string>{"RRULE:FREQ=WEEKLY"};
  made.attendees = {guest("Me", "me@example.com", ResponseStatus::needsAction, true), guest("Ann", "ann@example.com"),
                    guest("Bo", "bo@example.com", ResponseStatus::tentative)};
  made.url = "https://meet.example.com/abc";
  return made;
}

TEST(EventEditDiff, ChangedFieldsComeInTheirOrderWithTheEditedValues) {
  using Edit = void (*)(ZelCore::Event&);
  // The edits are plain function pointers, so a row's lambda cannot capture anything. The expected
  // fields are built from the edited event, which lets a row name its attendee list without
  // writing it out again.
  struct Row {
    const char* name;
    Edit edit;
    bool skipConferenceLink;
    std::vector<Field> (*expected)(const ZelCore::Event& edited);
    Edit base = nullptr;  // a change of the baseline first
  };
  // Static because a lambda without captures can use a static local but not an ordinary one.
  static const Platform::Date reviewEnd = reviewStart.addingTimeInterval(3600);
  const Row rows[] = {
      {"nothing changed", [](ZelCore::Event&) {}, false, [](const ZelCore::Event&) { return std::vector<Field>{}; }},
      {"the title only", [](ZelCore::Event& e) { e.title = "Retro"; }, false,
       [](const ZelCore::Event&) { return std::vector<Field>{{Field::Summary{"Retro"}}}; }},
      {"start moved, end kept: both go, after summary, description and the flag",
       [](ZelCore::Event& e) {
         // The start moves from 09:00 to 08:00 while the end stays at 10:00. The start is edited
         // before the title on purpose: the result has to follow the diff's own order, not the
         // order of the edits.
         e.startDate = e.startDate.addingTimeInterval(-3600);
         e.title = "Retro";
         e.notes = "";
         e.isAllDay = true;
       },
       false,
       [](const ZelCore::Event&) {
         // Emptied notes are sent as an empty description, since leaving the field out would mean
         // that they had not changed.
         return std::vector<Field>{{Field::Summary{"Retro"}}, {Field::Description{""}}, {Field::IsAllDay{true}},
                               {Field::StartDate{reviewStart.addingTimeInterval(-3600)}}, {Field::EndDate{reviewEnd}}};
       }},
      {"the all-day flag alone sends the unchanged pair too", [](ZelCore::Event& e) { e.isAllDay = true; }, false,
       [](const ZelCore::Event&) {
         // Start and end travel as a pair: a change of either one, or of the all-day flag, sends
         // both.
         return std::vector<Field>{{Field::IsAllDay{true}}, {Field::StartDate{reviewStart}}, {Field::EndDate{reviewEnd}}};
       }},
      {"the end alone sends the pair", [](ZelCore::Event& e) { e.endDate = reviewStart.addingTimeInterval(60); }, false,
       [](const ZelCore::Event&) {
         return std::vector<Field>{{Field::StartDate{reviewStart}}, {Field::EndDate{reviewStart.addingTimeInterval(60)}}};
       }},
      {"location and repeat rule removed",
       [](ZelCore::Event& e) {
         // A removal has to be spelt out, so a missing location becomes an empty text and a
         // missing repeat rule an empty list.
         e.location.reset();
         e.recurrence.reset();
       },
       false, [](const ZelCore::Event&) { return std::vector<Field>{{Field::Location{""}}, {Field::Recurrence{{}}}}; }},
      {"a location and repeat lines given to an event without",
       [](ZelCore::Event& e) {
         e.location = "Hall";
         e.recurrence = std::vector<std::string>{"RRULE:FREQ=DAILY"};
       },
       false,
       [](const ZelCore::Event&) {
         return std::vector<Field>{{Field::Location{"Hall"}}, {Field::Recurrence{{"RRULE:FREQ=DAILY"}}}};
       },
       [](ZelCore::Event& e) {
         // Clears both fields in the baseline first, so the edit goes from absent to present
         // instead of replacing a value.
         e.location.reset();
         e.recurrence.reset();
       }},
      {"attendees reordered, e-mail case and blanks changed: no change",
       [](ZelCore::Event& e) {
         e.attendees = {guest("Bo", " BO@example.com\n", ResponseStatus::tentative), guest(" Ann ", "Ann@Example.com"),
                        guest("Me", "me@example.com", ResponseStatus::needsAction, true)};
       },
       false, [](const ZelCore::Event&) { return std::vector<Field>{}; }},
      {"only the own reply", [](ZelCore::Event& e) { e.attendees[0].status = ResponseStatus::accepted; }, false,
       [](const ZelCore::Event&) { return std::vector<Field>{{Field::AttendeeResponseStatus{ResponseStatus::accepted}}}; }},
      {"another attendee renamed sends the whole list",
       [](ZelCore::Event& e) { e.attendees[1] = guest("Ann Lee", "ann@example.com"); }, false,
       [](const ZelCore::Event& e) { return std::vector<Field>{{Field::Attendees{e.attendees}}}; }},
      {"another attendee's reply and the own one send the whole list",
       [](ZelCore::Event& e) {
         // The short form that carries only the user's reply is used when nothing else in the list
         // differs. Here Bo's reply differs too, so the whole list goes and the own reply travels
         // inside it.
         e.attendees[2].status = ResponseStatus::declined;
         e.attendees[0].status = ResponseStatus::accepted;
       },
       false, [](const ZelCore::Event& e) { return std::vector<Field>{{Field::Attendees{e.attendees}}}; }},
      {"link removed", [](ZelCore::Event& e) { e.url.reset(); }, false,
       [](const ZelCore::Event&) { return std::vector<Field>{{Field::ConferenceLink{std::nullopt}}}; }},
      {"a queued conference's placeholder is never sent",
       [](ZelCore::Event& e) {
         // The link does differ from the baseline, but the row's true flag tells the diff to skip
         // it; the title changed alongside shows that the other fields still go.
         e.url = "https://meet.google.com/new";
         e.title = "Retro";
       },
       true, [](const ZelCore::Event&) { return std::vector<Field>{{Field::Summary{"Retro"}}}; }},
      {"a calendar or kind change is no field change",
       [](ZelCore::Event& e) {
         // Neither of these has a field in the result, so code that relies on the list alone would
         // not notice a new calendar or kind.
         e.calendarID = "home";
         e.type = EventType::focusTime;
       },
       false, [](const ZelCore::Event&) { return std::vector<Field>{}; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZelCore::Event baseline = review();
    // Applied before the copy is made, so that both versions share it and only the row's edit sets
    // them apart.
    if (row.base) row.base(baseline);
    ZelCore::Event edited = baseline;
    row.edit(edited);
    EXPECT_EQ(EventEditDiff::changedFields(baseline, edited, row.skipConferenceLink), row.expected(edited));
  }
}

TEST(EventEditDiff, StatusPropertiesGoOnlyForAKeptFocusOrAwayKind) {
  struct Row {
    const char* name;
    EventType baseType, editedType;
    std::optional<EventAutoDeclineMode> before, after;
    std::optional<Field> expected;
  };
  // An absent mode is compared as declineNone, so going from absent to declineNone is no change,
  // while going from decline-all to absent is sent as an explicit declineNone. The properties are
  // given only if both versions have the same kind and that kind is focus time or out of office.
  const Row rows[] = {
      {"out of office, absent to declineNone: the same", EventType::outOfOffice, EventType::outOfOffice, std::nullopt,
       EventAutoDeclineMode::declineNone, std::nullopt},
      {"out of office, absent to decline all", EventType::outOfOffice, EventType::outOfOffice, std::nullopt,
       EventAutoDeclineMode::declineAllConflictingInvitations,
       Field{Field::StatusEventProperties{EventType::outOfOffice, EventAutoDeclineMode::declineAllConflictingInvitations}}},
      {"focus time switched off: absent sent as declineNone", EventType::focusTime, EventType::focusTime,
       EventAutoDeclineMode::declineAllConflictingInvitations, std::nullopt,
       Field{Field::StatusEventProperties{EventType::focusTime, EventAutoDeclineMode::declineNone}}},
      {"a change of kind never gives it", EventType::defaultEvent, EventType::focusTime, std::nullopt,
       EventAutoDeclineMode::declineAllConflictingInvitations, std::nullopt},
      {"an ordinary event's mode is not sent", EventType::defaultEvent, EventType::defaultEvent, std::nullopt,
       EventAutoDeclineMode::declineAllConflictingInvitations, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZelCore::Event baseline = review(), edited = review();
    baseline.type = row.baseType;
    baseline.autoDeclineMode = row.before;
    edited.type = row.editedType;
    edited.autoDeclineMode = row.after;
    EXPECT_EQ(EventEditDiff::statusEventPropertiesChange(baseline, edited), row.expected);
    const auto fields = EventEditDiff::changedFields(baseline, edited, false);
    // The two events are otherwise equal, so the full diff must hold exactly this one field or
    // nothing at all.
    EXPECT_EQ(fields, row.expected ? std::vector<Field>{*row.expected} : std::vector<Field>{});
  }
}

TEST(EventEditDiff, TheOwnReplyAloneNeedsAnOwnEntryOnBothSides) {
  // A list of one, the user's own entry, so that each variation below differs from it in a single
  // respect.
  const std::vector<Participant> before{guest("Me", "me@example.com", ResponseStatus::needsAction, true)};
  std::vector<Participant> after = before;
  after[0].status = ResponseStatus::declined;
  // Only the status of the self entry differs, which is the one case where the reply goes without
  // the list.
  EXPECT_EQ(EventEditDiff::attendeeChange(before, after), Field{Field::AttendeeResponseStatus{ResponseStatus::declined}});
  // The own entry lost its self mark: a change of people, sent whole.
  const std::vector<Participant> unmarked{guest("Me", "me@example.com", ResponseStatus::declined)};
  EXPECT_EQ(EventEditDiff::attendeeChange(before, unmarked), Field{Field::Attendees{unmarked}});
  // A comment counts; an avatar does not.
  std::vector<Participant> commented = before;
  commented[0].comment = "late";
  // A comment has no place in the short form, so even a change to the user's own entry sends the
  // list.
  EXPECT_EQ(EventEditDiff::attendeeChange(before, commented), Field{Field::Attendees{commented}});
  const std::vector<Participant> pictured{before[0].withAvatarURL("https://example.com/me.png")};
  EXPECT_EQ(EventEditDiff::attendeeChange(before, pictured), std::nullopt);
}

// Three versions meet here: review() as the edit began, the edited copy, and the current stored
// event. A field that differs between the first two comes from the edit; otherwise the stored
// value stays.
TEST(EventEditDiff, AMergeTakesOnlyWhatTheEditChanged) {
  // The stored event moved on meanwhile: other notes, another end, a sync's new guest.
  ZelCore::Event current = review();
  current.notes = "Agenda v2";
  // The stored end is now 10:30 instead of 10:00, so a result shows which version its end came
  // from.
  current.endDate = reviewStart.addingTimeInterval(5400);
  current.attendees.push_back(guest("Cy", "cy@example.com"));
  current.url = "https://meet.google.com/real-link";
  current.status = ZelCore::EventStatus::tentative;

  // The expect function changes a copy of the current event, so an empty one means that the merge
  // must leave the stored event as it is.
  struct Row {
    const char* name;
    void (*edit)(ZelCore::Event&);
    bool meetingPending, moved;
    void (*expect)(ZelCore::Event&);
  };
  // The guest row removes Bo from the edited list. As a changed list is taken whole, Cy, who
  // joined the stored event meanwhile, is not in the result either. In the declineNone row the
  // stored mode stays absent, because the two count as equal.
  const Row rows[] = {
      {"a new title keeps the others' notes, end and guest", [](ZelCore::Event& e) { e.title = "Retro"; }, false, true,
       [](ZelCore::Event& e) { e.title = "Retro"; }},
      {"a moved start brings the edited pair",
       [](ZelCore::Event& e) { e.startDate = e.startDate.addingTimeInterval(600); }, false, true,
       [](ZelCore::Event& e) {
         // Start and end are merged as a pair too. The start becomes 09:10, and the end is the
         // 10:00 the user saw, not the stored 10:30, although only the start was edited.
         e.startDate = reviewStart.addingTimeInterval(600);
         e.endDate = reviewStart.addingTimeInterval(3600);
       }},
      {"a calendar change brings calendar, colour and source",
       [](ZelCore::Event& e) {
         e.calendarID = "home";
         e.color = "#222222";
         e.source = ZelCore::CalendarSource::googleCalendar("other@example.com");
       },
       false, true,
       [](ZelCore::Event& e) {
         // Calendar, colour and source are taken together, so the merged event does not mix one
         // calendar with another's colour or account.
         e.calendarID = "home";
         e.color = "#222222";
         e.source = ZelCore::CalendarSource::googleCalendar("other@example.com");
       }},
      {"a move that did not happen keeps the stored calendar",
       [](ZelCore::Event& e) {
         // With the moved flag false the new calendar and colour are dropped, but the title edited
         // at the same time is still merged.
         e.calendarID = "home";
         e.color = "#222222";
         e.title = "Retro";
       },
       false, false, [](ZelCore::Event& e) { e.title = "Retro"; }},
      {"the placeholder never replaces the real link",
       [](ZelCore::Event& e) { e.url = "https://meet.google.com/new"; }, true, true, [](ZelCore::Event&) {}},
      {"a typed link replaces it", [](ZelCore::Event& e) { e.url = "https://zoom.example.com/j/1"; }, false, true,
       [](ZelCore::Event& e) { e.url = "https://zoom.example.com/j/1"; }},
      {"a changed guest list is taken whole",
       [](ZelCore::Event& e) { e.attendees.pop_back(); }, false, true,
       [](ZelCore::Event& e) { e.attendees = {e.attendees[0], e.attendees[1]}; }},
      {"a mode change with the kind kept, absent against declineNone is none",
       [](ZelCore::Event& e) { e.autoDeclineMode = EventAutoDeclineMode::declineNone; }, false, true,
       [](ZelCore::Event&) {}},
      {"kind, repeat lines and all-day flag",
       [](ZelCore::Event& e) {
         // Clearing counts as a change: the location and repeat lines removed in the edit are also
         // removed from the stored event.
         e.type = EventType::focusTime;
         e.autoDeclineMode = EventAutoDeclineMode::declineAllConflictingInvitations;
         e.recurrence.reset();
         e.location.reset();
       },
       false, true,
       [](ZelCore::Event& e) {
         e.type = EventType::focusTime;
         e.autoDeclineMode = EventAutoDeclineMode::declineAllConflictingInvitations;
         e.recurrence.reset();
         e.location.reset();
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZelCore::Event edited = review();
    row.edit(edited);
    // Built from the stored event rather than the baseline, so the newer notes, the tentative
    // status and whatever else the edit left alone must come through unchanged.
    ZelCore::Event expected = current;
    row.expect(expected);
    EXPECT_EQ(EventEditDiff::mergeSavedEdit(current, review(), edited, row.meetingPending, row.moved), expected);
  }
}

}  // namespace
}  // namespace Vorna
