#pragma once

#include <string>
#include <vector>

#include "core/Sources/Models/SharedOptional.hpp"

namespace ZelCore {

// The RRULE lines of an event, or none. Every occurrence of a series carries the series' lines, so
// copies share one immutable list.
using RecurrenceLines = SharedOptional<std::vector<std::string>>;

}  // namespace ZelCore
