/*
 * Schedules a reminder from the chat at the time the model gives, using the same argument schema
 * and reader as the follow-up tool. It applies no horizon, daily window or cap, so the requested
 * time reaches the scheduler unchanged. The returned text tells the model whether the reminder was
 * scheduled.
 */
#include "app/Sources/Intelligence/OpenAI/OpenAITools/CreateChatNotificationOpenAITool.hpp"

#include "app/Sources/Intelligence/OpenAI/OpenAITools/NotificationToolRequest.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAIToolError.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"

namespace Vorna {

namespace {
constexpr const char* chatNotificationDomain = "CreateChatNotificationOpenAITool";
}  // namespace

CreateChatNotificationOpenAITool::CreateChatNotificationOpenAITool()
    : OpenAITool("createChatNotificationTool",
                 Platform::localized("Creates a general-purpose follow-up notification message from the chat context "
                                     "(non-task). The model must choose the delivery time and avoid conflicts with "
                                     "tasks/events. The notification will be displayed to the user at the specified time."),
                 Platform::localized("Setting things up…", "Label shown in AI chat while creating a general chat notification")) {}

Platform::JSONValue CreateChatNotificationOpenAITool::parameters() const { return NotificationToolRequest::schema(); }

Platform::Async<std::string> CreateChatNotificationOpenAITool::call(Platform::Json arguments) const {
  const auto input = NotificationToolRequest::read(arguments, chatNotificationDomain);
  // Checked before the time, so an empty title throws even when the time has also passed.
  if (input.title.empty()) throw OpenAIToolError(chatNotificationDomain, 400, "Missing title");
  const Platform::Date now = Platform::Dependency<Platform::DateKey>{}()();
  // A time equal to now counts as passed. This returns "false" where the follow-up tool throws, so
  // the model gets an ordinary result.
  if (!(input.deliverAt > now)) co_return "false";
  NotificationToolRequest::schedule(input, "ai-chat-", input.deliverAt, Platform::NotificationInterruptionLevel::passive);
  co_return "true";
}

}  // namespace Vorna
