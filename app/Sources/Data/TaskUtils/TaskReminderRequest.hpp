#pragma once

#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Notifications/NotificationRequest.hpp"

namespace Vorna {

// The one form of a task's reminder notification, whoever schedules it (the task store's re-sync,
// the task editor, the Today page): identified by the task id, titled by the task's title, a body
// naming the day and time ("Tomorrow, 09:00."), the default sound, badge 1, time-sensitive, the
// task id under "taskID", and a one-off calendar trigger at the reminder.
struct TaskReminderRequest {
  static Platform::NotificationRequest make(const ZelCore::TaskDo& task, Platform::Date reminder, Platform::Date now,
                                            const Platform::Calendar& calendar);

  TaskReminderRequest() = delete;
};

}  // namespace Vorna
