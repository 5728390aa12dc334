/*
 * Translates an attendee's state between the enum, its own texts, the calendar store's numbers and
 * Google's texts. The store's and Google's values fall back to unknown, while
 * participantStatusFromRawValue returns nothing, so its caller can tell a bad text from a real
 * "unknown".
 */
#include "core/Sources/Models/ParticipantStatus.hpp"

namespace ZelCore {

std::string_view rawValue(ParticipantStatus status) {
  switch (status) {
    case ParticipantStatus::unknown:
      return "unknown";
    case ParticipantStatus::pending:
      return "pending";
    case ParticipantStatus::accepted:
      return "accepted";
    case ParticipantStatus::declined:
      return "declined";
    case ParticipantStatus::tentative:
      return "tentative";
    case ParticipantStatus::delegated:
      return "delegated";
  }
  // Reached only by a value outside the enum, for example one made by a cast.
  return "unknown";
}

std::optional<ParticipantStatus> participantStatusFromRawValue(std::string_view text) {
  for (const auto status : allParticipantStatuses) {
    if (rawValue(status) == text) return status;
  }
  return std::nullopt;
}

ParticipantStatus participantStatusFromEventKitStatus(long long number) {
  // The bounds test keeps the index inside the table, whose order matches the enum: 3 gives
  // declined.
  if (number >= 0 && number <= 5) return allParticipantStatuses[number];
  if (number == 6) return ParticipantStatus::accepted;
  if (number == 7) return ParticipantStatus::pending;
  return ParticipantStatus::unknown;
}

ParticipantStatus participantStatusFromGoogleStatus(std::optional<std::string_view> text) {
  if (!text) return ParticipantStatus::unknown;
  if (*text == "accepted") return ParticipantStatus::accepted;
  if (*text == "declined") return ParticipantStatus::declined;
  if (*text == "tentative") return ParticipantStatus::tentative;
  if (*text == "needsAction") return ParticipantStatus::pending;
  return ParticipantStatus::unknown;
}

int eventKitStatus(ParticipantStatus status) { return static_cast<int>(status); }

}  // namespace ZelCore
