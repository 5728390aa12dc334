#pragma once

#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAITool.hpp"

namespace Vorna {

// "createAiNotificationTool": an assistant follow-up ("ai-followup-…", active), within two days,
// moved into 09:00-21:00 local time, at most four pending on one day. "true" when handed to the
// notification centre, "false" when the tool decided not to schedule.
class CreateAiNotificationOpenAITool final : public OpenAITool {
 public:
  CreateAiNotificationOpenAITool();
  Platform::JSONValue parameters() const override;
  [[nodiscard]] Platform::Async<std::string> call(Platform::Json arguments) const override;
};

}  // namespace Vorna
