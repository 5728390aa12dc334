#pragma once

#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAITool.hpp"

namespace Vorna {

// "createEventTool": proposes a new event in a calendar of "allCalendars.json" for the user's
// review and answers the proposal's id. It writes no event.
class CreateEventOpenAITool final : public OpenAITool {
 public:
  CreateEventOpenAITool();
  Platform::JSONValue parameters() const override;
  [[nodiscard]] Platform::Async<std::string> call(Platform::Json arguments) const override;
};

}  // namespace Vorna
