#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarEventField.hpp"

namespace Vorna {

// One change of an event of the local calendar store. Its cases, in order, are the alternatives
// of `change`; the payloads both providers take alike are the Google change's.
struct EKEventField {
  struct Title {
    std::string text;
    bool operator==(const Title&) const = default;
  };
  using StartDate = GoogleCalendarEventField::StartDate;
  using EndDate = GoogleCalendarEventField::EndDate;
  struct Location {
    std::optional<std::string> text;
    bool operator==(const Location&) const = default;
  };
  struct Notes {
    std::string text;
    bool operator==(const Notes&) const = default;
  };
  struct Url {
    std::optional<std::string> url;  // absolute URL text; none clears it
    bool operator==(const Url&) const = default;
  };
  struct CalendarID {
    std::string id;
    bool operator==(const CalendarID&) const = default;
  };
  struct Color {
    std::string hex;
    bool operator==(const Color&) const = default;
  };
  using IsAllDay = GoogleCalendarEventField::IsAllDay;
  using Attendees = GoogleCalendarEventField::Attendees;
  using Recurrence = GoogleCalendarEventField::Recurrence;  // no lines: the event repeats no more

  using Change =
      std::variant<Title, StartDate, EndDate, Location, Notes, Url, CalendarID, Color, IsAllDay, Attendees, Recurrence>;
  Change change;

  bool operator==(const EKEventField&) const = default;
};

}  // namespace Vorna
