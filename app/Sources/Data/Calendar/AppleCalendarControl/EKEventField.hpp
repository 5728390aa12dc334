#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/Sources/Models/Participant.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

// One change of an event of the local calendar store. Its cases, in order, are the alternatives
// of `change`.
struct EKEventField {
  struct Title {
    std::string text;
    bool operator==(const Title&) const = default;
  };
  struct StartDate {
    Platform::Date date;
    bool operator==(const StartDate&) const = default;
  };
  struct EndDate {
    Platform::Date date;
    bool operator==(const EndDate&) const = default;
  };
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
  struct IsAllDay {
    bool value = false;
    bool operator==(const IsAllDay&) const = default;
  };
  struct Attendees {
    std::vector<ZelCore::Participant> participants;
    bool operator==(const Attendees&) const = default;
  };

  using Change = std::variant<Title, StartDate, EndDate, Location, Notes, Url, CalendarID, Color, IsAllDay, Attendees>;
  Change change;

  bool operator==(const EKEventField&) const = default;
};

}  // namespace Vorna
