#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/Sources/Data/Calendar/AppleCalendarControl/EKEventField.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarEventField.hpp"

namespace Vorna {

// One change of an event, whatever provider holds it: what the event editor and the assistant
// produce. The manager converts a list of them into the event's provider's changes, dropping the
// ones that provider cannot make.
struct CalendarEventField {
  using Summary = GoogleCalendarEventField::Summary;
  struct CalendarID {
    std::string id;
    bool operator==(const CalendarID&) const = default;
  };
  using Description = GoogleCalendarEventField::Description;
  using Location = GoogleCalendarEventField::Location;
  using Status = GoogleCalendarEventField::Status;
  using IsAllDay = GoogleCalendarEventField::IsAllDay;
  using StartDate = GoogleCalendarEventField::StartDate;
  using EndDate = GoogleCalendarEventField::EndDate;
  using AttendeeResponseStatus = GoogleCalendarEventField::AttendeeResponseStatus;
  using ConferenceLink = GoogleCalendarEventField::ConferenceLink;
  using Recurrence = GoogleCalendarEventField::Recurrence;
  using Attendees = GoogleCalendarEventField::Attendees;
  using StatusEventProperties = GoogleCalendarEventField::StatusEventProperties;

  using Change = std::variant<Summary, CalendarID, Description, Location, Status, IsAllDay, StartDate, EndDate,
                              AttendeeResponseStatus, ConferenceLink, Recurrence, Attendees, StatusEventProperties>;
  Change change;

  // The Google form; none for a calendar change (Google moves events by another call).
  std::optional<GoogleCalendarEventField> googleField() const;
  // The local store's form; none for the status, the own response, the repeat rules and the
  // event kind, which local calendars do not take this way.
  std::optional<EKEventField> eventKitField() const;

  // Each field converted, in order, without the ones that have no form there.
  static std::vector<GoogleCalendarEventField> googleFields(const std::vector<CalendarEventField>& fields);
  static std::vector<EKEventField> eventKitFields(const std::vector<CalendarEventField>& fields);

  bool operator==(const CalendarEventField&) const = default;
};

}  // namespace Vorna
