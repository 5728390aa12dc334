/*
 * Answers both alarm operations without using their arguments: scheduling reports false, and
 * cancelling completes with no effect.
 */
#include "app/Sources/Data/AlarmManager/TaskAlarmScheduler.hpp"

#include "platform/Concurrency/Async.hpp"

namespace Vorna {

Platform::Async<bool> TaskAlarmScheduler::scheduleAlarm(ZelCore::TaskDo, std::optional<Platform::Date>) const {
  co_return false;
}

Platform::Async<void> TaskAlarmScheduler::cancelAlarm(std::string) const { co_return; }

}  // namespace Vorna
