#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Base/Date.hpp"

namespace Platform {

// A query of the store: the events overlapping [start, end), of the named calendars or of all.
struct EventPredicate {
  Date start, end;
  std::optional<std::vector<std::string>> calendarIdentifiers;

  bool operator==(const EventPredicate&) const = default;
};

}  // namespace Platform
