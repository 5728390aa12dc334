/*
 * Derives from the editor's state the values its header and form show, in one pass. The edited
 * event is taken first, and the calendars, profiles and current stage are then read against it.
 * Later values build on earlier ones: the save control needs the saving flag and the save button
 * flag, and the disabled state needs the calendar's writability, so the order of the assignments
 * matters.
 */
#include "app/Sources/Planner/EventEditor/EventEditorDisplay.hpp"

#include "app/Sources/Planner/EventEditor/EventEditorViewValues.hpp"
#include "app/Sources/Planner/EventEditor/MeetingLinkDisplayInfo.hpp"

namespace Vorna {

namespace Values = EventEditorViewValues;
using ZelCore::EventType;

EventEditorDisplay EventEditorDisplay::make(const EventEditorFeature::State& state) {
  EventEditorDisplay d;
  d.event = state.editedEvent();
  const auto& event = d.event;
  const auto calendars = state.allCalendars.value();
  const auto profiles = state.cachedPersonProfiles.value();
  d.stage = state.editorStage;
  const bool details = d.stage == EventEditorState::eventDetails;
  d.editorAttendees = EventEditorFeature::State::editorAttendees(event, profiles);
  d.otherAttendeeCount = static_cast<int>(EventEditorFeature::State::otherAttendees(event, profiles).size());
  d.meetingLinkText = Values::meetingLinkText(event);
  d.isSaving = state.isSaving();
  // Chosen even when no save is running; isSaving tells whether one is.
  d.savingLabelKey = state.isEditingDraft() ? "event_editor.creation.in_progress" : "event_editor.save.in_progress";
  d.isEventCalendarWritable = Values::isEventCalendarWritable(event, calendars);
  d.canEditGuests = Values::canEditGuests(event, calendars);
  d.isPrimaryGoogleCalendar = state.supportsGoogleStatusEvents();
  // A Meet conference cannot be asked for during a series edit: the reducer ignores the confirm.
  d.canAddGoogleMeet = event.source.isGoogle() && d.meetingLinkText.empty() && d.isEventCalendarWritable &&
                       !event.isLocked.value_or(false) && !state.hasPendingRecurringEdit();
  d.meetingURL = event.url;
  d.isAddingGoogleMeet = state.isAddingGoogleMeet;
  // A link must exist before it can be pending, and that check also guards the dereference at the
  // end. Any one of the three signs is enough: a request waiting for the save, a request running,
  // or a placeholder link.
  d.isMeetLinkPending = event.url.has_value() && (state.pendingAddGoogleMeetOnSave || state.isAddingGoogleMeet ||
                                                  MeetingLinkDisplayInfo::isPendingMeetPlaceholder(*event.url));
  // A series edit looks at its own changes alone. Outside one, a draft can be saved even when
  // untouched, while a stored event needs a change first.
  d.showSaveButton = details && (state.hasPendingRecurringEdit()
                                     ? state.hasPendingRecurringEditChanges()
                                     : state.isEditingDraft() || state.hasPendingEventEditChanges());
  // Where status events are not supported, the selector shows only for an event of the default
  // type.
  d.showTypeSelector = details && !state.hasPendingRecurringEdit() && d.isEventCalendarWritable &&
                       (d.isPrimaryGoogleCalendar || event.type == EventType::defaultEvent);
  d.typeLabelKey = Values::typeLabelKey(event.type);
  // Stays empty when the event's calendar is not among the known ones.
  if (const auto* found = calendars.find(event.calendarID)) d.calendar = *found;
  d.recurrenceSummary = Values::recurrenceSummary(event, state.allEvents.value());
  d.isStatusEvent = Values::isStatusEventType(event.type);
  d.hasLocation = event.location.has_value();
  d.showsAttendeesRow = event.source.isGoogle() || !event.attendees.empty();
  // The first match wins. Saving shows the loader in any stage; a series edit in the details never
  // falls through to the plain Save button; outside the details, with no save running, the control
  // stays `none`.
  if (d.isSaving) {
    d.saveControl = SaveControl::loader;
  } else if (state.hasPendingRecurringEdit() && details) {
    d.saveControl = state.hasPendingRecurringEditChanges() ? SaveControl::recurringSave : SaveControl::none;
  } else if (d.showSaveButton) {
    d.saveControl = SaveControl::save;
  }
  // A read-only calendar disables the content in the details only. In the attendee list,
  // canEditGuests governs adding and removing instead, so the list can still be looked through.
  d.isContentDisabled = d.isSaving || (details && !d.isEventCalendarWritable);
  d.showsCollapseButton = details || d.stage == EventEditorState::attendeeList;
  d.closeGoesBack = !details;
  d.focusedField = state.focusedField;
  d.datePickerSelectedDate = state.datePickerSelectedDate;
  d.locationString = state.locationString;
  d.pendingEventTypeChangeWarning = state.pendingEventTypeChangeWarning;
  // Filled for this stage alone, so in the other stages a change in the search text or the
  // suggestions does not make two displays compare unequal.
  if (d.stage == EventEditorState::attendeeList) {
    d.attendeesList = {.attendees = d.editorAttendees,
                       .availabilityStatesByEmail = state.participantAvailabilityByEmail,
                       .availabilitySuggestions = state.participantAvailabilitySuggestions,
                       .allowsAddingAttendees = d.canEditGuests,
                       .allowsRemovingAttendees = d.canEditGuests,
                       .searchText = state.attendeeSearchText,
                       .suggestions = state.attendeeSuggestions,
                       .isSearching = state.isSearchingAttendees,
                       .isAddingAttendee = state.isAddingAttendee,
                       .isReauthenticating = state.isReauthenticatingGoogle,
                       .searchError = state.attendeeSearchError};
  }
  return d;
}

}  // namespace Vorna
