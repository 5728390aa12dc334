#pragma once

#include <optional>
#include <string>

namespace Platform {

enum class StoreParticipantStatus { unknown = 0, pending, accepted, declined, tentative, delegated, completed, inProcess };

// An attendee or the organizer of an event, as the file names them.
struct StoreParticipant {
  std::string url;                  // "mailto:…" as in the file
  std::optional<std::string> name;  // CN
  bool isCurrentUser = false;       // address in the store's owner addresses when handed out
  StoreParticipantStatus participantStatus = StoreParticipantStatus::unknown;

  bool operator==(const StoreParticipant&) const = default;
};

}  // namespace Platform
