#pragma once

#include <memory>
#include <string_view>

#include "app/Sources/Data/AlarmManager/TaskAlarmScheduler.hpp"

namespace Vorna {

// The dependency `alarmManager`: one scheduler for the process live; a new one per dependency base
// in previews and tests.
struct TaskAlarmSchedulerProvider {
  using Value = std::shared_ptr<const TaskAlarmScheduler>;
  static constexpr std::string_view name = "alarmManager";
  static Value liveValue();
  static Value previewValue();
  static Value testValue();
};

}  // namespace Vorna
