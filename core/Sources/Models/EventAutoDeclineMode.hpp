#pragma once

#include <optional>
#include <string_view>

namespace ZelCore {

// How an event declines conflicting invitations (a Google setting of focus and out-of-office time).
enum class EventAutoDeclineMode {
  declineNone,
  declineOnlyNewConflictingInvitations,
  declineAllConflictingInvitations,
};

// The case name.
std::string_view rawValue(EventAutoDeclineMode mode);
// Exactly one of the three case names; anything else gives nothing.
std::optional<EventAutoDeclineMode> eventAutoDeclineModeFromRawValue(std::string_view text);
// Never fails: absent or unknown text gives declineNone.
EventAutoDeclineMode eventAutoDeclineModeOrNone(std::optional<std::string_view> text);

}  // namespace ZelCore
