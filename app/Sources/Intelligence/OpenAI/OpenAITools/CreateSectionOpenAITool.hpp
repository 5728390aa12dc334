#pragma once

#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAITool.hpp"

namespace Vorna {

// "createSectionTool": proposes a new section after a project's last one for the user's review and
// answers the proposal's id. It writes no section.
class CreateSectionOpenAITool final : public OpenAITool {
 public:
  CreateSectionOpenAITool();
  Platform::JSONValue parameters() const override;
  [[nodiscard]] Platform::Async<std::string> call(Platform::Json arguments) const override;
};

}  // namespace Vorna
