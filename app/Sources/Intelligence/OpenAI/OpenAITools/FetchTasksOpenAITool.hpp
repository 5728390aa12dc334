#pragma once

#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAITool.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

// "fetchTasksTool": the task search over "allTasks" by text, date interval (today's local day by
// default) and completion, answered as JSON lines of search hits.
class FetchTasksOpenAITool final : public OpenAITool {
 public:
  FetchTasksOpenAITool();
  Platform::JSONValue parameters() const override;
  [[nodiscard]] Platform::Async<std::string> call(Platform::Json arguments) const override;
  // The answer for the arguments at `now`, synchronously.
  static std::string answer(const Platform::Json& arguments, Platform::Date now);
};

}  // namespace Vorna
