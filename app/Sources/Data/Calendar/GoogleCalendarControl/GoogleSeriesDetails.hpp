#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Base/Date.hpp"

namespace Vorna {

// What the event editor reads of a repeating Google event before it edits the whole series: its
// recurrence lines as Google keeps them (none when it does not repeat) and the series' own start
// and end, which an "all events" save moves.
struct GoogleSeriesDetails {
  std::optional<std::vector<std::string>> recurrence;
  Platform::Date startDate;
  Platform::Date endDate;

  bool operator==(const GoogleSeriesDetails&) const = default;
};

}  // namespace Vorna
