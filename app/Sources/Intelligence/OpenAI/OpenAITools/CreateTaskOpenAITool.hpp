#pragma once

#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAITool.hpp"

namespace Vorna {

// "createTaskTool": proposes a new task in a project (and section) for the user's review and
// answers the proposal's id. It writes no task.
class CreateTaskOpenAITool final : public OpenAITool {
 public:
  CreateTaskOpenAITool();
  Platform::JSONValue parameters() const override;
  [[nodiscard]] Platform::Async<std::string> call(Platform::Json arguments) const override;
};

}  // namespace Vorna
