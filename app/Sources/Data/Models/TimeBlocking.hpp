#pragma once

#include "core/Sources/Models/TaskDo.hpp"

namespace Vorna {

// Whether the task sits on the planner's time grid: a start and an end, both with a time.
bool isTimeBlocked(const ZelCore::TaskDo& task);

}  // namespace Vorna
