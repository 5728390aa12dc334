/*
 * Translates an event's type to and from its raw text. The plain lookup gives nothing for unknown
 * text, while the Google reading turns absent or unknown text into the default type.
 */
#include "core/Sources/Models/EventType.hpp"

#include <array>

namespace ZelCore {

namespace {
// The lookup searches only this list. A type added to the enum and to rawValue but not here could
// be written but not read back.
constexpr std::array<EventType, 6> eventTypes = {EventType::defaultEvent, EventType::birthday,
                                                 EventType::fromGmail,    EventType::outOfOffice,
                                                 EventType::focusTime,    EventType::workingLocation};
}

std::string_view rawValue(EventType type) {
  switch (type) {
    case EventType::defaultEvent:
      return "default";
    case EventType::birthday:
      return "birthday";
    case EventType::fromGmail:
      return "fromGmail";
    case EventType::outOfOffice:
      return "outOfOffice";
    case EventType::focusTime:
      return "focusTime";
    case EventType::workingLocation:
      return "workingLocation";
  }
  return "default";
}

std::optional<EventType> eventTypeFromRawValue(std::string_view text) {
  for (const auto type : eventTypes) {
    // The match is exact, including case: "focustime" is not found.
    if (rawValue(type) == text) return type;
  }
  return std::nullopt;
}

EventType eventTypeFromGoogleType(std::optional<std::string_view> text) {
  if (!text) return EventType::defaultEvent;
  return eventTypeFromRawValue(*text).value_or(EventType::defaultEvent);
}

}  // namespace ZelCore
