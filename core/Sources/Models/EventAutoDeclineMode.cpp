/*
 * Maps the decline modes to their text and back. One reader reports unknown text as nothing, and
 * the other builds on it to fall back to declineNone.
 */
#include "core/Sources/Models/EventAutoDeclineMode.hpp"

namespace ZelCore {

std::string_view rawValue(EventAutoDeclineMode mode) {
  switch (mode) {
    case EventAutoDeclineMode::declineNone:
      return "declineNone";
    case EventAutoDeclineMode::declineOnlyNewConflictingInvitations:
      return "declineOnlyNewConflictingInvitations";
    case EventAutoDeclineMode::declineAllConflictingInvitations:
      return "declineAllConflictingInvitations";
  }
  // Only a value outside the enumerators gets here.
  return "declineNone";
}

// Tries each listed mode against rawValue, so a new mode must be added here as well to be
// readable.
std::optional<EventAutoDeclineMode> eventAutoDeclineModeFromRawValue(std::string_view text) {
  for (const auto mode : {EventAutoDeclineMode::declineNone,
                          EventAutoDeclineMode::declineOnlyNewConflictingInvitations,
                          EventAutoDeclineMode::declineAllConflictingInvitations}) {
    if (rawValue(mode) == text) return mode;
  }
  return std::nullopt;
}

EventAutoDeclineMode eventAutoDeclineModeOrNone(std::optional<std::string_view> text) {
  if (!text) return EventAutoDeclineMode::declineNone;
  // Unknown text is indistinguishable from a real "declineNone" afterwards; use the strict reader
  // where that matters.
  return eventAutoDeclineModeFromRawValue(*text).value_or(EventAutoDeclineMode::declineNone);
}

}  // namespace ZelCore
