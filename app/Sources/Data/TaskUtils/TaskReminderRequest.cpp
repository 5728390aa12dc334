/*
 * Builds the notification request for a task's reminder from the task, the reminder's moment, the
 * current moment and a calendar.
 */
#include "app/Sources/Data/TaskUtils/TaskReminderRequest.hpp"

#include "core/Sources/Utils/DateUtils.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/StringCatalogue.hpp"

namespace Vorna {

Platform::NotificationRequest TaskReminderRequest::make(const ZelCore::TaskDo& task, Platform::Date reminder,
                                                        Platform::Date now, const Platform::Calendar& calendar) {
  Platform::NotificationRequest request;
  // A pending request with the same identifier is replaced by the scheduler, so scheduling a task
  // again moves its reminder and does not add a second one.
  request.identifier = task.id;
  request.content.title = task.title;
  // The day is worded against the caller's `now`, in the same calendar that the time and the
  // trigger use.
  const std::string day = ZelCore::friendlyDayText(reminder, true, false, now, calendar);
  request.content.body = Platform::localizedFormat("%@, %@.", day, ZelCore::timeString(reminder, calendar));
  request.content.sound = Platform::NotificationSound::defaultSound();
  request.content.badge = 1;
  request.content.interruptionLevel = Platform::NotificationInterruptionLevel::timeSensitive;
  request.content.userInfo = Platform::Json::object({{"taskID", task.id}});
  request.trigger = Platform::CalendarNotificationTrigger::matching(reminder, calendar);
  return request;
}

}  // namespace Vorna
