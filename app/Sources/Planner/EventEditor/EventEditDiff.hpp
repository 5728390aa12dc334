#pragma once

// What an edit of a stored event changed, as the providers take it, and how a saved edit is
// written back over the stored event. Functions of their arguments alone; no Qt, no shared keys.

#include <optional>
#include <vector>

#include "app/Sources/Data/Calendar/CalendarManager/CalendarEventField.hpp"
#include "core/Sources/Models/Event.hpp"
#include "core/Sources/Models/Participant.hpp"

namespace Vorna {

struct EventEditDiff {
  // The changes that turn `baseline` into `edited`, in this order, each only when its field
  // differs and each carrying the edited value: summary, description, the all-day flag, the
  // start and the end (always together, when either date or the all-day flag differs), the
  // location (the empty text for a removed one), the repeat lines (the empty list for removed
  // ones), the attendee change, the focus/out-of-office properties, and the link unless
  // `skipConferenceLink` (a Meet conference is queued, so its placeholder never goes out).
  static std::vector<CalendarEventField> changedFields(const ZelCore::Event& baseline, const ZelCore::Event& edited,
                                                       bool skipConferenceLink);

  // Nothing when the lists hold the same people with the same replies (order, e-mail case and
  // surrounding blanks aside); the own reply alone when only that differs; else the whole edited
  // list.
  static std::optional<CalendarEventField> attendeeChange(const std::vector<ZelCore::Participant>& baseline,
                                                          const std::vector<ZelCore::Participant>& edited);

  // The decline mode of a focus or out-of-office event whose kind stayed and whose mode changed
  // (an absent mode counting as declineNone); nothing otherwise.
  static std::optional<CalendarEventField> statusEventPropertiesChange(const ZelCore::Event& baseline,
                                                                       const ZelCore::Event& edited);

  // The stored event with exactly the fields the edit changed (edited against baseline) taken
  // from `edited`, so changes that reached the stored event meanwhile survive. The link is kept
  // while a Meet conference is pending; the calendar, colour and source are kept when the move to
  // the edited calendar did not happen (`calendarMoved` false).
  static ZelCore::Event mergeSavedEdit(const ZelCore::Event& current, const ZelCore::Event& baseline,
                                       const ZelCore::Event& edited, bool meetingPending, bool calendarMoved = true);
};

}  // namespace Vorna
