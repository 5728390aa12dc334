#pragma once

#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAITool.hpp"

namespace Vorna {

// "createChatNotificationTool": a reminder from the chat ("ai-chat-…", passive) at the exact time
// asked. "true" when handed to the notification centre, "false" for a time that has passed.
class CreateChatNotificationOpenAITool final : public OpenAITool {
 public:
  CreateChatNotificationOpenAITool();
  Platform::JSONValue parameters() const override;
  [[nodiscard]] Platform::Async<std::string> call(Platform::Json arguments) const override;
};

}  // namespace Vorna
