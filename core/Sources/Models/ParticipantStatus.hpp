#pragma once

#include <optional>
#include <string_view>

namespace ZelCore {

// An attendee's state as the calendar store numbers them (0 … 5, in this order).
enum class ParticipantStatus { unknown, pending, accepted, declined, tentative, delegated };

inline constexpr ParticipantStatus allParticipantStatuses[] = {
    ParticipantStatus::unknown,  ParticipantStatus::pending,   ParticipantStatus::accepted,
    ParticipantStatus::declined, ParticipantStatus::tentative, ParticipantStatus::delegated};

// The case name: "unknown", "pending", …
std::string_view rawValue(ParticipantStatus status);
std::optional<ParticipantStatus> participantStatusFromRawValue(std::string_view text);

// 0 … 5 by position; 6 (completed) is accepted, 7 (in process) pending, anything else unknown.
ParticipantStatus participantStatusFromEventKitStatus(long long number);
// "accepted", "declined", "tentative" as named, "needsAction" pending; anything else unknown.
ParticipantStatus participantStatusFromGoogleStatus(std::optional<std::string_view> text);
// The case's position, 0 … 5.
int eventKitStatus(ParticipantStatus status);

}  // namespace ZelCore
