/*
 * Describes one edit to an event as a value: a variant holds a single payload, and a list of such
 * fields makes up a whole update. Several payloads wrap the same kind of data, so each has its own
 * struct, which lets code pick the alternative by type. Equality is defaulted throughout, so two
 * changes can be compared directly.
 */
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/Sources/Models/EventAutoDeclineMode.hpp"
#include "core/Sources/Models/EventType.hpp"
#include "core/Sources/Models/Participant.hpp"
#include "core/Sources/Models/ResponseStatus.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

// One change of a Google event. Its cases, in order, are the alternatives of `change`; the
// provider-neutral change (CalendarEventField) shares these payload types.
struct GoogleCalendarEventField {
  struct Summary {
    std::string text;
    bool operator==(const Summary&) const = default;
  };
  struct Description {
    std::string text;
    bool operator==(const Description&) const = default;
  };
  struct Location {
    std::string text;
    bool operator==(const Location&) const = default;
  };
  struct Status {
    std::string text;
    bool operator==(const Status&) const = default;
  };
  struct IsAllDay {
    bool value = false;
    bool operator==(const IsAllDay&) const = default;
  };
  struct StartDate {
    Platform::Date date;
    bool operator==(const StartDate&) const = default;
  };
  struct EndDate {
    Platform::Date date;
    bool operator==(const EndDate&) const = default;
  };
  // Equality follows the order of the list: the same participants in another order make a
  // different change.
  struct Attendees {
    std::vector<ZelCore::Participant> participants;
    bool operator==(const Attendees&) const = default;
  };
  struct AttendeeResponseStatus {
    ZelCore::ResponseStatus status = ZelCore::ResponseStatus::none;
    bool operator==(const AttendeeResponseStatus&) const = default;
  };
  // No value and an empty string are different changes here, and compare as unequal.
  struct ConferenceLink {
    std::optional<std::string> url;  // absolute URL text; none clears the link
    bool operator==(const ConferenceLink&) const = default;
  };
  struct Recurrence {
    std::vector<std::string> rules;  // RRULE lines
    bool operator==(const Recurrence&) const = default;
  };
  // Type and decline mode travel in one change, so neither can be given without the other.
  struct StatusEventProperties {
    ZelCore::EventType type = ZelCore::EventType::defaultEvent;
    ZelCore::EventAutoDeclineMode autoDeclineMode = ZelCore::EventAutoDeclineMode::declineNone;
    bool operator==(const StatusEventProperties&) const = default;
  };

  using Change = std::variant<Summary, Description, Location, Status, IsAllDay, StartDate, EndDate, Attendees,
                              AttendeeResponseStatus, ConferenceLink, Recurrence, StatusEventProperties>;
  // A default-made field holds the first alternative, a Summary with empty text, so there is no
  // state that means no change.
  Change change;

  // The alternative counts before the payload: Summary "x" and Location "x" are unequal.
  bool operator==(const GoogleCalendarEventField&) const = default;
};

}  // namespace Vorna
