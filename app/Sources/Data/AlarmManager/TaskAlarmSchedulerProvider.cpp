#include "app/Sources/Data/AlarmManager/TaskAlarmSchedulerProvider.hpp"

namespace Vorna {

TaskAlarmSchedulerProvider::Value TaskAlarmSchedulerProvider::liveValue() {
  // Made once per dependency base: the live base keeps it for the rest of the process.
  return std::make_shared<const TaskAlarmScheduler>();
}

TaskAlarmSchedulerProvider::Value TaskAlarmSchedulerProvider::previewValue() {
  return std::make_shared<const TaskAlarmScheduler>();
}

TaskAlarmSchedulerProvider::Value TaskAlarmSchedulerProvider::testValue() {
  return std::make_shared<const TaskAlarmScheduler>();
}

}  // namespace Vorna
