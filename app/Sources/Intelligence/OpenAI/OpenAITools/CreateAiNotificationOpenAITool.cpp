/*
 * Schedules an assistant follow-up from the model's arguments, after fitting the requested time to
 * the tool's own rules. A past time or an empty title throws a 400 error, while a request that
 * breaks a scheduling rule returns "false". The steps run in order: horizon, daily window, then
 * the day's count, which uses the adjusted time rather than the requested one.
 */
#include "app/Sources/Intelligence/OpenAI/OpenAITools/CreateAiNotificationOpenAITool.hpp"

#include <variant>

#include "app/Sources/Intelligence/OpenAI/OpenAITools/NotificationToolRequest.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAIToolError.hpp"
#include "app/Sources/Notifications/NotificationManager.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Notifications/NotificationTrigger.hpp"

namespace Vorna {

namespace {
constexpr const char* aiNotificationDomain = "CreateAiNotificationOpenAITool";
constexpr int dailyCap = 4;
}  // namespace

CreateAiNotificationOpenAITool::CreateAiNotificationOpenAITool()
    : OpenAITool("createAiNotificationTool", Platform::localized("CREATE_NOTIFICATION_TOOL_DESCRIPTION"),
                 Platform::localized("Thinking…", "Label shown in AI chat while creating a notification")) {}

Platform::JSONValue CreateAiNotificationOpenAITool::parameters() const { return NotificationToolRequest::schema(); }

Platform::Async<std::string> CreateAiNotificationOpenAITool::call(Platform::Json arguments) const {
  const auto input = NotificationToolRequest::read(arguments, aiNotificationDomain);
  const Platform::Date now = Platform::Dependency<Platform::DateKey>{}()();
  if (!(input.deliverAt > now)) throw OpenAIToolError(aiNotificationDomain, 400, "deliverAtISO8601 must be in the future");
  if (input.title.empty()) throw OpenAIToolError(aiNotificationDomain, 400, "Missing title");
  const auto calendar = Platform::Calendar::current();
  // Counted from midnight today, not from now: on Monday at 15:00 the limit is Wednesday 00:00, so
  // Tuesday 23:00 passes and Wednesday 10:00 does not.
  const auto horizon = calendar.dateByAdding(Platform::Calendar::Component::day, 2, calendar.startOfDay(now));
  if (horizon && input.deliverAt > *horizon) co_return "false";

  Platform::Date fire = input.deliverAt;
  // Both bounds lie on the requested day, so 07:30 becomes 09:00 and 22:15 becomes 21:00 without
  // changing the date.
  const auto opens = calendar.dateBySettingHour(9, 0, 0, input.deliverAt);
  const auto closes = calendar.dateBySettingHour(21, 0, 0, input.deliverAt);
  if (opens && fire < *opens) fire = *opens;
  if (closes && fire > *closes) fire = *closes;
  // Moving back to 21:00 can land in the past: at 21:30, a request for 22:00 becomes 21:00 and is
  // refused.
  if (!(fire > now)) co_return "false";

  const auto manager = Platform::Dependency<NotificationManagerProvider>{}();
  int sameDay = 0;
  for (const auto& request : manager->center()->pendingNotificationRequests()) {
    // Only this tool's own prefix counts towards the cap, so reminders under "ai-chat-" take no
    // slot.
    if (!request.identifier.starts_with("ai-followup-") || !request.trigger) continue;
    const auto* trigger = std::get_if<Platform::CalendarNotificationTrigger>(&*request.trigger);
    if (trigger == nullptr) continue;
    const auto next = trigger->nextTriggerDate(now, calendar);
    if (next && calendar.isDateInSameDayAs(*next, fire)) ++sameDay;
  }
  // With four already pending on that day, a fifth is refused.
  if (sameDay >= dailyCap) co_return "false";
  NotificationToolRequest::schedule(input, "ai-followup-", fire, Platform::NotificationInterruptionLevel::active);
  co_return "true";
}

}  // namespace Vorna
