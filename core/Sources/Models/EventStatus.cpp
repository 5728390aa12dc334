/*
 * Translates an event's status to and from its raw text and the calendar store's number. Only the
 * plain raw-text lookup reports unknown text as nothing; the readers for provider values fall back
 * to confirmed.
 */
#include "core/Sources/Models/EventStatus.hpp"

namespace ZelCore {

std::string_view rawValue(EventStatus status) {
  switch (status) {
    case EventStatus::confirmed:
      return "confirmed";
    case EventStatus::tentative:
      return "tentative";
    case EventStatus::cancelled:
      return "cancelled";
  }
  return "confirmed";
}

std::optional<EventStatus> eventStatusFromRawValue(std::string_view text) {
  for (const auto status : allEventStatuses) {
    if (rawValue(status) == text) return status;
  }
  return std::nullopt;
}

EventStatus eventStatusFromGoogleStatus(std::optional<std::string_view> text) {
  if (!text) return EventStatus::confirmed;
  return eventStatusFromRawValue(*text).value_or(EventStatus::confirmed);
}

EventStatus eventStatusFromEventKitStatus(long long number) {
  switch (number) {
    case 3:
      return EventStatus::cancelled;
    case 2:
      return EventStatus::tentative;
    // 1 lands here along with every unknown number, so 0 read in and written back by
    // eventKitStatus becomes 1.
    default:
      return EventStatus::confirmed;
  }
}

int eventKitStatus(EventStatus status) {
  switch (status) {
    case EventStatus::confirmed:
      return 1;
    case EventStatus::tentative:
      return 2;
    case EventStatus::cancelled:
      return 3;
  }
  // Reached only by a value outside the enum.
  return 1;
}

}  // namespace ZelCore
