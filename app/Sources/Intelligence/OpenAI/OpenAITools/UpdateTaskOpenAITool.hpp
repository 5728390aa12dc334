#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAITool.hpp"
#include "core/Sources/Models/TaskDo.hpp"

namespace Vorna {

// "updateTaskTool": proposes changed fields of a stored task (and a move to a stored project,
// section or built-in list) for the user's review and answers the proposal's id. It writes no task.
class UpdateTaskOpenAITool final : public OpenAITool {
 public:
  using FetchTask = std::function<Platform::Async<std::optional<ZelCore::TaskDo>>(std::string)>;
  // The live fetch reads the local store's actor from the dependencies.
  explicit UpdateTaskOpenAITool(FetchTask fetchTask = liveFetch());
  Platform::JSONValue parameters() const override;
  [[nodiscard]] Platform::Async<std::string> call(Platform::Json arguments) const override;

  static FetchTask liveFetch();

 private:
  FetchTask fetchTask_;
};

}  // namespace Vorna
