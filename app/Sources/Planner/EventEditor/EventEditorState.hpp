#pragma once

namespace Vorna {

// The stages of the event editor, in their order.
enum class EventEditorState {
  attendeeList,
  eventDetails,
  titleEditor,
  notesEditor,
  calendarPicker,
  recurrencePicker,
  datePicker,
  timePicker,
  deletionConfirmation,
  recurringEditScope,
  draftDiscardConfirmation,
  locationPicker,
  typeChangeConfirmation,
};

// What a discard confirmation would drop.
enum class PendingDiscardTarget { draftEvent, eventChanges, recurringEventChanges };

}  // namespace Vorna
