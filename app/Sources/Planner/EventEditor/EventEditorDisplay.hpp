#pragma once

// Everything the event editor's header and form derive from the editor's state, made once per
// state change and only read by the views: the attendees shown, the meeting link, which save
// control shows, whether the type selector shows and what the calendar allows. Qt-free.

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Planner/EventEditor/AttendeesList.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorFeature.hpp"
#include "core/Sources/Models/Event.hpp"
#include "core/Sources/Models/Participant.hpp"
#include "core/Sources/Models/UserCalendar.hpp"

namespace Vorna {

struct EventEditorDisplay {
  // The header's save control: the loader while saving, the series button, the Save button, none.
  enum class SaveControl { none, loader, recurringSave, save };

  ZelCore::Event event;
  EventEditorState stage = EventEditorState::eventDetails;
  std::vector<ZelCore::Participant> editorAttendees;
  int otherAttendeeCount = 0;
  std::string meetingLinkText;
  bool isSaving = false;
  const char* savingLabelKey = "event_editor.save.in_progress";
  bool canAddGoogleMeet = false;
  std::optional<std::string> meetingURL;
  bool isMeetLinkPending = false;
  bool isAddingGoogleMeet = false;
  bool showSaveButton = false;
  bool showTypeSelector = false;
  const char* typeLabelKey = "event_editor.type.event";
  bool isEventCalendarWritable = true;
  bool canEditGuests = false;
  bool isPrimaryGoogleCalendar = false;
  std::optional<ZelCore::UserCalendar> calendar;
  std::optional<std::string> recurrenceSummary;
  bool isStatusEvent = false;
  bool hasLocation = false;
  bool showsAttendeesRow = false;
  SaveControl saveControl = SaveControl::none;
  // The content is disabled: while saving, and in the details when the calendar is read-only.
  bool isContentDisabled = false;
  bool showsCollapseButton = true;
  bool closeGoesBack = false;  // "Back" with "chevron.left" rather than "Close" with "xmark"
  // Read as they stand by the form.
  std::optional<FieldType> focusedField;
  Platform::Date datePickerSelectedDate;
  std::string locationString;
  std::optional<EventEditorFeature::State::PendingEventTypeChangeWarning> pendingEventTypeChangeWarning;
  // What the attendee list shows, in the attendee stage only (empty otherwise).
  AttendeesList attendeesList;

  static EventEditorDisplay make(const EventEditorFeature::State& state);
  bool operator==(const EventEditorDisplay&) const = default;
};

}  // namespace Vorna
