#pragma once

// An attendee as two attendee lists are compared: trimmed comment and name, normalised e-mail, the
// self flag and the answer. Lists of them are sorted by `sortKey` (e-mail, name, self flag), so
// the order of the attendees and stray white space or letter case do not count as changes.

#include <optional>
#include <string>

#include "core/Sources/Models/Participant.hpp"

namespace Vorna {

struct ComparableAttendee {
  std::optional<std::string> comment;
  std::string displayName;
  std::string email;
  bool isSelf = false;
  ZelCore::ResponseStatus status = ZelCore::ResponseStatus::none;

  // The user's own entry keeps its answer only when `countingOwnStatus`; otherwise it is `none`.
  static ComparableAttendee of(const ZelCore::Participant& participant, bool countingOwnStatus);

  // "<e-mail>|<name>|true" or "…|false": the only thing the order looks at.
  std::string sortKey() const;
  friend bool operator<(const ComparableAttendee& a, const ComparableAttendee& b) { return a.sortKey() < b.sortKey(); }
  bool operator==(const ComparableAttendee&) const = default;
};

}  // namespace Vorna
