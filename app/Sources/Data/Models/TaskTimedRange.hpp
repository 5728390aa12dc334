#pragma once

#include "core/Sources/Models/TaskDo.hpp"

namespace Vorna {

// Both ends of the task set and both with their time of day: a slot on the day, not a day-long task.
inline bool hasTimedRange(const ZelCore::TaskDo& task) {
  return task.startDate.has_value() && task.startDateIncludesTime && task.endDate.has_value() && task.endDateIncludesTime;
}

}  // namespace Vorna
