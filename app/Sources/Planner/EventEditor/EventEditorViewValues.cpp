/*
 * Answers the editor's questions about an event: what may be edited, which labels and symbols to
 * show, and what a picked date or repeat rule turns into. The functions share no state and change
 * nothing; they work from their arguments, and the caller applies the result. Two conversions
 * belong together: shownEndDate() and storedEndDate() must remain inverses, or an all-day event
 * would change length each time its end is picked.
 */
#include "app/Sources/Planner/EventEditor/EventEditorViewValues.hpp"

#include <cctype>
#include <string_view>

#include "core/Sources/Models/EventRecurrence.hpp"
#include "core/Sources/Models/GoogleEventKey.hpp"
#include "core/Sources/Utils/DateUtils.hpp"
#include "platform/Base/DateFormatter.hpp"
#include "platform/Base/Text.hpp"

namespace Vorna::EventEditorViewValues {

using ZelCore::Event;
using ZelCore::EventType;
using ZelCore::ResponseStatus;

// A calendar that is not in the list counts as writable; only a known calendar can refuse.
bool isEventCalendarWritable(const Event& event, const Calendars& calendars) {
  const auto* calendar = calendars.find(event.calendarID);
  return calendar == nullptr || calendar->canWrite();
}

// The order decides. A source other than Google or a locked event refuses outright, while
// guestsCanModify allows editing even on a read-only calendar. Unset flags count as false.
bool canEditGuests(const Event& event, const Calendars& calendars) {
  if (!event.source.isGoogle()) return false;
  if (event.isLocked.value_or(false)) return false;
  if (event.guestsCanModify.value_or(false)) return true;
  return isEventCalendarWritable(event, calendars);
}

std::string meetingLinkText(const Event& event) {
  return event.url ? Platform::Text::trimmingWhitespaceAndNewlines(*event.url) : std::string();
}

// The view compares these keys by text with its own three label keys, so a key changed here must
// change there too.
const char* typeLabelKey(EventType type) {
  switch (type) {
    case EventType::focusTime: return "event_editor.type.focus_time";
    case EventType::outOfOffice: return "event_editor.type.out_of_office";
    default: return "event_editor.type.event";
  }
}

const char* typeSymbol(EventType type) {
  switch (type) {
    case EventType::focusTime: return "target";
    case EventType::outOfOffice: return "xmark.octagon.fill";
    default: return "calendar";
  }
}

bool isStatusEventType(EventType type) { return type == EventType::focusTime || type == EventType::outOfOffice; }

namespace {

// The key of the event's series in "allEvents": a Google series is held under its account's key.
std::string seriesKey(const Event& event) {
  const std::string series = event.recurringEventId.value_or(std::string());
  if (series.empty() || !event.source.isGoogle()) return series;
  // Must build the key the same way as the code that fills the collection, or the series is not
  // found.
  return ZelCore::googleEventKey(event.source.email().value_or(""), series);
}

}  // namespace

// The event's own lines win over those of its series. Only the first line is read, and the result
// is empty if neither has one or if it does not parse.
std::optional<std::string> recurrenceSummary(const Event& event, const Events& allEvents) {
  std::optional<std::string> line;
  if (event.recurrence && !event.recurrence->empty()) {
    line = event.recurrence->front();
  } else if (const auto* series = allEvents.find(seriesKey(event));
             series != nullptr && series->recurrence && !series->recurrence->empty()) {
    line = series->recurrence->front();
  }
  if (!line) return std::nullopt;
  const auto rule = ZelCore::EventRecurrence::parse(*line);
  if (!rule) return std::nullopt;
  return rule->humanDescription();
}

// An all-day end is stored as the day after the last one: stored 13 May is shown as 12 May.
// Stepping by calendar day rather than 24 hours stays right across a clock change.
Platform::Date shownEndDate(const Event& event, const Platform::Calendar& calendar) {
  if (!event.isAllDay) return event.endDate;
  return calendar.dateByAdding(Platform::Calendar::Component::day, -1, event.endDate).value_or(event.endDate);
}

std::pair<std::string, std::string> dayLabels(Platform::Date start, Platform::Date shownEnd, Platform::Date now,
                                              const Platform::Calendar& calendar) {
  std::string first = ZelCore::relativeDayLabel(start, now, calendar);
  std::string second = ZelCore::relativeDayLabel(shownEnd, now, calendar);
  // Two different days may get the same relative label, which would make the range look like a
  // single day. Both are then written with weekday, day and month.
  if (first == second && !calendar.isDateInSameDayAs(start, shownEnd)) {
    Platform::DateFormatter dated("", calendar.locale(), calendar.timeZone());
    dated.setLocalizedDateFormatFromTemplate("EEEdMMM");
    first = dated.string(start);
    second = dated.string(shownEnd);
  }
  return {std::move(first), std::move(second)};
}

// The reverse of shownEndDate(): picking 12 May for an all-day event stores 13 May.
Platform::Date storedEndDate(const Event& event, Platform::Date picked, const Platform::Calendar& calendar) {
  if (!event.isAllDay) return picked;
  return calendar.dateByAdding(Platform::Calendar::Component::day, 1, picked).value_or(picked);
}

// Moves the whole event and keeps its length: 10:00 to 11:30 with a start picked at 14:00 becomes
// 14:00 to 15:30. Picking the current start gives nothing to apply.
std::optional<TimedRange> startTimePicked(const Event& event, Platform::Date picked) {
  if (picked == event.startDate) return std::nullopt;
  const double duration = event.endDate.timeIntervalSince(event.startDate);
  return TimedRange{picked, picked.addingTimeInterval(duration)};
}

// The unchanged end is tested first, so picking it again is not refused. For a 10:00 start, 10:15
// updates the end, while 10:00 or earlier is refused.
EndTimeOutcome endTimePicked(const Event& event, Platform::Date picked) {
  if (picked == event.endDate) return {};
  if (event.startDate < picked) return {EndTimeOutcome::Kind::update, TimedRange{event.startDate, picked}};
  return {EndTimeOutcome::Kind::refused, std::nullopt};
}

ResponseStatus selfResponseStatus(const Event& event) {
  for (const auto& attendee : event.attendees) {
    if (attendee.isSelf()) return attendee.status;
  }
  return ResponseStatus::none;
}

ResponseStatusLook responseStatusLook(ResponseStatus status) {
  using Tint = ResponseStatusLook::Tint;
  switch (status) {
    case ResponseStatus::accepted: return {"checkmark.circle.fill", "Accepted", Tint::green};
    case ResponseStatus::tentative: return {"questionmark.circle.fill", "Maybe", Tint::yellow};
    case ResponseStatus::declined: return {"xmark.circle.fill", "Declined", Tint::red};
    case ResponseStatus::none:
    case ResponseStatus::needsAction: break;
  }
  return {"circle.dashed", "Set your status", Tint::accent};
}

// Replaces every line, so an earlier end or further lines are dropped, unlike in
// customRecurrenceLines().
std::vector<std::string> quickRecurrenceLines(const ZelCore::Recurrence& rule) { return {rule.rruleString()}; }

namespace {
// The line's COUNT or UNTIL part as written ("COUNT=10"), upper-cased name; nothing without one.
std::optional<std::string> seriesEnd(std::string_view line) {
  std::size_t start = 0;
  while (start <= line.size()) {
    // The last part has no semicolon, so its end is clamped to the line's length; start then
    // passes that length and the loop stops.
    const auto stop = std::min(line.find(';', start), line.size());
    std::string_view part = line.substr(start, stop - start);
    // Drops a property name such as "RRULE:" before the first part; otherwise an end written first
    // would not be recognised.
    if (const auto colon = part.find(':'); colon != std::string_view::npos) part = part.substr(colon + 1);
    std::string name;
    for (const char c : part.substr(0, part.find('='))) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if ((name == "COUNT" || name == "UNTIL") && part.find('=') != std::string_view::npos) {
      return name + std::string(part.substr(part.find('=')));
    }
    start = stop + 1;
  }
  return std::nullopt;
}
}  // namespace

// Only the first line is replaced, and it inherits the old end. "RRULE:FREQ=DAILY;count=10" yields
// "COUNT=10", which is appended to the new rule after a semicolon. The lines after the first are
// kept in their order.
std::vector<std::string> customRecurrenceLines(const std::optional<std::vector<std::string>>& current,
                                               const ZelCore::Recurrence& rule) {
  std::string first = rule.rruleString();
  std::vector<std::string> out;
  if (current && !current->empty()) {
    if (auto end = seriesEnd(current->front())) first += ";" + *end;
    out.push_back(std::move(first));
    out.insert(out.end(), current->begin() + 1, current->end());
  } else {
    out.push_back(std::move(first));
  }
  return out;
}

}  // namespace Vorna::EventEditorViewValues
