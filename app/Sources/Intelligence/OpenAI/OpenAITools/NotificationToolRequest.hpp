#pragma once

// What the two notification tools share: the schema, the reading of their arguments and the
// scheduling through the notification manager.

#include <optional>
#include <string>
#include <string_view>

#include "platform/Base/Date.hpp"
#include "platform/Base/JsonFwd.hpp"
#include "platform/ChatCompletions/JSONValue.hpp"
#include "platform/Notifications/NotificationInterruptionLevel.hpp"

namespace Vorna::NotificationToolRequest {

struct Input {
  std::string title;               // trimmed
  std::optional<std::string> body;  // trimmed; only when given as a text
  Platform::Date deliverAt;
};

Platform::JSONValue schema();
// Throws OpenAIToolError(domain, 400, "Invalid or missing deliverAtISO8601").
Input read(const Platform::Json& arguments, const std::string& domain);
// The title, or the title, " — " and the body when the body is not empty.
std::string message(const Input& input);
// Hands the request to the `notificationManager`'s centre: "<prefix><UUID>" at `fireDate`.
void schedule(const Input& input, std::string_view prefix, Platform::Date fireDate,
              Platform::NotificationInterruptionLevel level);

}  // namespace Vorna::NotificationToolRequest
