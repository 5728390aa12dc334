/*
 * Turns a model's argument object into a notification request and hands it to the notification
 * manager. The reading step comes first: it produces the Input that the other steps take, and
 * throws when no delivery time can be read, so nothing is scheduled from such arguments.
 * Scheduling takes its fire date separately from the Input, which leaves the final time to the
 * caller.
 */
#include "app/Sources/Intelligence/OpenAI/OpenAITools/NotificationToolRequest.hpp"

#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAIToolArguments.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAIToolError.hpp"
#include "app/Sources/Notifications/NotificationManager.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"

namespace Vorna::NotificationToolRequest {

namespace Args = OpenAIToolArguments;

Platform::JSONValue schema() {
  return Args::objectSchema(
      {{"title", Args::typed("string")}, {"body", Args::typed("string")}, {"deliverAtISO8601", Args::typed("string")}},
      {"title", "deliverAtISO8601"});
}

Input read(const Platform::Json& arguments, const std::string& domain) {
  Input input;
  // Only the date is enforced: a missing or non-text title becomes the empty text.
  input.title = Platform::Text::trimmingWhitespaceAndNewlines(Args::string(arguments, "title").value_or(""));
  // A body of blanks ends up present but empty, which message() treats like no body.
  if (const auto body = Args::string(arguments, "body")) input.body = Platform::Text::trimmingWhitespaceAndNewlines(*body);
  const auto text = Args::string(arguments, "deliverAtISO8601");
  // A date-only text such as "2025-03-04" means the start of that local day.
  const auto date = text ? Args::startDate(*text) : std::nullopt;
  if (!date) throw OpenAIToolError(domain, 400, "Invalid or missing deliverAtISO8601");
  input.deliverAt = *date;
  return input;
}

std::string message(const Input& input) {
  if (!input.body || input.body->empty()) return input.title;
  return input.title + " \u2014 " + *input.body;
}

// Delivery follows `fireDate`; `input.deliverAt` is not read here.
void schedule(const Input& input, std::string_view prefix, Platform::Date fireDate,
              Platform::NotificationInterruptionLevel level) {
  const auto manager = Platform::Dependency<NotificationManagerProvider>{}();
  // A fresh UUID for each call keeps two requests with the same text apart.
  const std::string identifier = std::string(prefix) + Platform::Dependency<Platform::UUIDKey>{}()().uuidString();
  manager->scheduleNotification(identifier, input.title, input.body, fireDate,
                                {{"aiNotification", true}, {"message", message(input)}}, level);
}

}  // namespace Vorna::NotificationToolRequest
