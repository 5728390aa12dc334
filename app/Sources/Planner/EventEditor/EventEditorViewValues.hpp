#pragma once

// What the event editor's views show, as plain functions of the edited event, the shared calendars
// and events. The views only read these; no Qt here, so the tables are tested headless.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Sources/Models/Event.hpp"
#include "core/Sources/Models/Recurrence.hpp"
#include "core/Sources/Models/ResponseStatus.hpp"
#include "core/Sources/Models/UserCalendar.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna::EventEditorViewValues {

using Calendars = Platform::IdentifiedArray<ZelCore::UserCalendar>;
using Events = Platform::IdentifiedArray<ZelCore::Event>;

// The event's calendar may be written: true when it is not among the calendars (not loaded yet),
// else its role is owner or writer.
bool isEventCalendarWritable(const ZelCore::Event& event, const Calendars& calendars);
// Guests may be added or removed: never on a local calendar; on Google not while locked, then
// when guests may modify, else when the calendar may be written.
bool canEditGuests(const ZelCore::Event& event, const Calendars& calendars);
// The meeting link as text, trimmed; empty without one.
std::string meetingLinkText(const ZelCore::Event& event);
// The text key of the header's type label (and the type selector's title).
const char* typeLabelKey(ZelCore::EventType type);
// The symbol of the type, shared by the selector button, its icon and its rows.
const char* typeSymbol(ZelCore::EventType type);
bool isStatusEventType(ZelCore::EventType type);

// The repeat row's summary: the event's own first line, else (only when it has no lines) the
// first line of its series event; nothing for a line that cannot be read.
std::optional<std::string> recurrenceSummary(const ZelCore::Event& event, const Events& allEvents);

// The end day the user sees: an all-day event's stored end is exclusive, so one day earlier
// (the stored end when that day cannot be formed).
Platform::Date shownEndDate(const ZelCore::Event& event, const Platform::Calendar& calendar);
// The date buttons' day labels, start and shown end: the relative label of each day ("Today", a
// weekday within a week, else the day and month); two different days that would read alike (a
// weekday a week back and the same weekday ahead) both add their date in the locale's form.
std::pair<std::string, std::string> dayLabels(Platform::Date start, Platform::Date shownEnd, Platform::Date now,
                                              const Platform::Calendar& calendar);
// The inverse for a day picked in the end date picker.
Platform::Date storedEndDate(const ZelCore::Event& event, Platform::Date picked, const Platform::Calendar& calendar);

struct TimedRange {
  Platform::Date start;
  Platform::Date end;
  bool operator==(const TimedRange&) const = default;
};
// A start time picked: the range moved by the same duration, or nothing when it is the start.
std::optional<TimedRange> startTimePicked(const ZelCore::Event& event, Platform::Date picked);
// An end time picked: nothing to do, the new range, or a refusal (at or before the start).
struct EndTimeOutcome {
  enum class Kind { unchanged, update, refused };
  Kind kind = Kind::unchanged;
  std::optional<TimedRange> range;
  bool operator==(const EndTimeOutcome&) const = default;
};
EndTimeOutcome endTimePicked(const ZelCore::Event& event, Platform::Date picked);
inline constexpr const char* endTimeWarning = "End time must be after start time";

// The answer of the first attendee marked as self; none without one.
ZelCore::ResponseStatus selfResponseStatus(const ZelCore::Event& event);
struct ResponseStatusLook {
  const char* icon;
  const char* text;
  enum class Tint { green, yellow, red, accent } tint;
  bool operator==(const ResponseStatusLook&) const = default;
};
ResponseStatusLook responseStatusLook(ZelCore::ResponseStatus status);

// The repeat lines after a quick rule: that rule alone.
std::vector<std::string> quickRecurrenceLines(const ZelCore::Recurrence& rule);
// The repeat lines after the custom sheet's Save: the sheet's rule as the first line, ending as the
// old first line ended (its COUNT or UNTIL), then the event's later lines as they were.
std::vector<std::string> customRecurrenceLines(const std::optional<std::vector<std::string>>& current,
                                               const ZelCore::Recurrence& rule);

}  // namespace Vorna::EventEditorViewValues
