#pragma once

#include <memory>
#include <string_view>

#include "app/Sources/Data/TaskUtils/TaskReminderScheduler.hpp"

namespace Vorna {

// The dependency `taskReminderScheduler`. Every value is the notifications feature's: it forwards
// to the `notificationManager` in force at each call, so a test that overrides the manager sees
// the store's requests in it.
struct TaskReminderSchedulerKey {
  using Value = std::shared_ptr<const TaskReminderScheduler>;
  static constexpr std::string_view name = "taskReminderScheduler";
  static Value liveValue();
  static Value previewValue();
  static Value testValue();
};

}  // namespace Vorna
