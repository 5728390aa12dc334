#pragma once

#include <optional>
#include <string>

#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

// The task alarm scheduler the task code calls beside a task's reminder notification. Reminders
// are delivered by the notification alone, so both operations return at once and change nothing.
class TaskAlarmScheduler {
 public:
  // Always false: no alarm is scheduled.
  [[nodiscard]] Platform::Async<bool> scheduleAlarm(ZelCore::TaskDo task, std::optional<Platform::Date> date) const;
  [[nodiscard]] Platform::Async<void> cancelAlarm(std::string taskID) const;
};

}  // namespace Vorna
