#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Base/Date.hpp"

namespace Vorna::ProposalSchedule {

// A date argument with whether it carried a time of day (false for a 10-character date).
struct DateAndTimeFlag {
  Platform::Date date;
  bool includesTime = false;
};

std::optional<DateAndTimeFlag> parseDateAndTimeFlag(const std::optional<std::string>& text);

// The start and end of a task from the two arguments: none without a start; a date-only start has
// no end; a start with a time ends at the end when that one carries a time, else an hour later.
struct Schedule {
  std::optional<Platform::Date> startDate;
  bool startDateIncludesTime = false;
  std::optional<Platform::Date> endDate;
  bool endDateIncludesTime = false;
};
std::optional<Schedule> schedule(const std::optional<DateAndTimeFlag>& start, const std::optional<DateAndTimeFlag>& end);

}  // namespace Vorna::ProposalSchedule
