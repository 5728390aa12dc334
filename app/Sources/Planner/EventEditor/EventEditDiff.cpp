/*
 * Compares an event as it was when editing began with its edited copy, and uses the differences in
 * two ways. changedFields turns them into the list of changes to send out, while mergeSavedEdit
 * writes them over the event as it stands now. Both rest on the same small comparisons, so dates
 * and decline modes count as changed under the same rule in each. Nothing is kept between calls
 * and no argument is modified.
 */
#include "app/Sources/Planner/EventEditor/EventEditDiff.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "app/Sources/Planner/EventEditor/AttendeeListComparison.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorFeature.hpp"

namespace Vorna {

namespace {

using ZelCore::EventAutoDeclineMode;
using ZelCore::EventType;
using ZelCore::Participant;

// Finds the first entry marked as the user, or null when there is none. The pointer leads into the
// given list and is valid only while that list lives unchanged.
const Participant* ownEntry(const std::vector<Participant>& participants) {
  const auto found = std::find_if(participants.begin(), participants.end(), [](const auto& p) { return p.isSelf(); });
  return found == participants.end() ? nullptr : &*found;
}

// Makes an absent mode equal to declineNone, so going from one to the other is not a change.
EventAutoDeclineMode modeOrNone(const std::optional<EventAutoDeclineMode>& mode) {
  return mode.value_or(EventAutoDeclineMode::declineNone);
}

// The all-day flag counts as a date change: switching it sends both dates again even when neither
// moved.
bool datesDiffer(const ZelCore::Event& a, const ZelCore::Event& b) {
  return a.startDate != b.startDate || a.endDate != b.endDate || a.isAllDay != b.isAllDay;
}

bool attendeesDiffer(const std::vector<Participant>& a, const std::vector<Participant>& b) {
  return !EventEditorFeature::attendeeListsEqual(a, b, true);
}

}  // namespace

std::optional<CalendarEventField> EventEditDiff::attendeeChange(const std::vector<Participant>& baseline,
                                                                const std::vector<Participant>& edited) {
  // Identical lists need no sorting or matching. Lists that differ only in ways the comparison
  // ignores are caught by the `none` check further down.
  if (baseline == edited) return std::nullopt;
  // The order ignores replies, so both lists sort alike with or without the own reply: one
  // comparison tells equal lists from lists that differ in the own entries' replies alone.
  const auto difference = AttendeeListComparison::compare(baseline, edited);
  if (difference == AttendeeListComparison::Difference::none) return std::nullopt;
  if (difference == AttendeeListComparison::Difference::ownRepliesOnly) {
    const Participant* own = ownEntry(baseline);
    const Participant* editedOwn = ownEntry(edited);
    // Compares the first own entry of each list. If the user is listed twice and only the second
    // reply differs, the first ones match, so no single reply can describe the change and the
    // whole list is sent below.
    if (own && editedOwn && own->status != editedOwn->status) {
      return CalendarEventField{CalendarEventField::AttendeeResponseStatus{editedOwn->status}};
    }
  }
  return CalendarEventField{CalendarEventField::Attendees{edited}};
}

std::optional<CalendarEventField> EventEditDiff::statusEventPropertiesChange(const ZelCore::Event& baseline,
                                                                             const ZelCore::Event& edited) {
  // An event whose kind changed reports nothing here, even if its decline mode changed as well.
  if (edited.type != baseline.type) return std::nullopt;
  if (edited.type != EventType::outOfOffice && edited.type != EventType::focusTime) return std::nullopt;
  const EventAutoDeclineMode mode = modeOrNone(edited.autoDeclineMode);
  if (mode == modeOrNone(baseline.autoDeclineMode)) return std::nullopt;
  return CalendarEventField{CalendarEventField::StatusEventProperties{edited.type, mode}};
}

// An empty result means the edit changed nothing that is sent. The fields are added in a fixed
// order, and several of them can come from one action: switching all-day on with the same dates
// gives the flag, the start and the end.
std::vector<CalendarEventField> EventEditDiff::changedFields(const ZelCore::Event& baseline,
                                                             const ZelCore::Event& edited, bool skipConferenceLink) {
  std::vector<CalendarEventField> fields;
  if (edited.title != baseline.title) fields.push_back({CalendarEventField::Summary{edited.title}});
  if (edited.notes != baseline.notes) fields.push_back({CalendarEventField::Description{edited.notes}});
  if (edited.isAllDay != baseline.isAllDay) fields.push_back({CalendarEventField::IsAllDay{edited.isAllDay}});
  if (datesDiffer(baseline, edited)) {
    fields.push_back({CalendarEventField::StartDate{edited.startDate}});
    fields.push_back({CalendarEventField::EndDate{edited.endDate}});
  }
  // An absent location and an empty one differ as optionals, so going from one to the other still
  // adds this field, with the empty text.
  if (edited.location != baseline.location) {
    fields.push_back({CalendarEventField::Location{edited.location.value_or("")}});
  }
  if (edited.recurrence != baseline.recurrence) {
    fields.push_back({CalendarEventField::Recurrence{edited.recurrence.value_or(std::vector<std::string>{})}});
  }
  if (auto change = attendeeChange(baseline.attendees, edited.attendees)) fields.push_back(std::move(*change));
  if (auto change = statusEventPropertiesChange(baseline, edited)) fields.push_back(std::move(*change));
  if (!skipConferenceLink && edited.url != baseline.url) {
    fields.push_back({CalendarEventField::ConferenceLink{edited.url}});
  }
  return fields;
}

// A three-way merge: baseline against edited decides whether a field is taken, and current
// supplies all the others. If the title was A, the edit left it at A and the stored event now says
// B, the result keeps B; had the edit made it C, the result would be C.
ZelCore::Event EventEditDiff::mergeSavedEdit(const ZelCore::Event& current, const ZelCore::Event& baseline,
                                             const ZelCore::Event& edited, bool meetingPending, bool calendarMoved) {
  ZelCore::Event merged = current;
  if (edited.title != baseline.title) merged.title = edited.title;
  if (edited.notes != baseline.notes) merged.notes = edited.notes;
  if (edited.location != baseline.location) merged.location = edited.location;
  if (edited.isAllDay != baseline.isAllDay) merged.isAllDay = edited.isAllDay;
  if (edited.type != baseline.type) merged.type = edited.type;
  if (edited.recurrence != baseline.recurrence) merged.recurrence = edited.recurrence;
  // Compared with absent read as declineNone, but copied as it stands, so an absent mode in the
  // edit stays absent in the result.
  if (modeOrNone(edited.autoDeclineMode) != modeOrNone(baseline.autoDeclineMode)) {
    merged.autoDeclineMode = edited.autoDeclineMode;
  }
  // Start and end are taken as a pair. If the edit moved only the start, the edited end still
  // replaces the stored one, so the result never mixes dates from two versions.
  if (datesDiffer(baseline, edited)) {
    merged.startDate = edited.startDate;
    merged.endDate = edited.endDate;
  }
  // Colour and source belong to the calendar, so they move with its ID or not at all.
  if (calendarMoved && edited.calendarID != baseline.calendarID) {
    merged.calendarID = edited.calendarID;
    merged.color = edited.color;
    merged.source = edited.source;
  }
  // The list is replaced as a whole, not person by person.
  if (attendeesDiffer(baseline.attendees, edited.attendees)) merged.attendees = edited.attendees;
  if (!meetingPending && edited.url != baseline.url) merged.url = edited.url;
  return merged;
}

}  // namespace Vorna
