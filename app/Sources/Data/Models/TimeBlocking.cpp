/*
 * Requires both ends with their times; one missing part gives false.
 */
#include "app/Sources/Data/Models/TimeBlocking.hpp"

namespace Vorna {

bool isTimeBlocked(const ZelCore::TaskDo& task) {
  return task.startDate && task.startDateIncludesTime && task.endDate && task.endDateIncludesTime;
}

}  // namespace Vorna
