#pragma once

#include <string>
#include <variant>

#include "app/Sources/Planner/Meeting/ParticipantCalendarFetchPayload.hpp"

namespace Vorna {

// The result of reading one person's calendar: what was read, or the person whose read failed.
struct ParticipantCalendarFetchOutcome {
  struct Failure {
    std::string normalizedEmail;
    bool operator==(const Failure&) const = default;
  };
  std::variant<ParticipantCalendarFetchPayload, Failure> value;

  static ParticipantCalendarFetchOutcome success(ParticipantCalendarFetchPayload payload) { return {std::move(payload)}; }
  static ParticipantCalendarFetchOutcome failure(std::string normalizedEmail) {
    return {Failure{std::move(normalizedEmail)}};
  }

  bool operator==(const ParticipantCalendarFetchOutcome&) const = default;
};

}  // namespace Vorna
