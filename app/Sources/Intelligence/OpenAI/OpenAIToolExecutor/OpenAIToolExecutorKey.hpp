#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

class OpenAIToolExecutor;

// The dependency `openAIToolExecutor`: one executor for the process, over the live environment.
// Tests make their own over a local fake service.
struct OpenAIToolExecutorKey {
  using Value = std::shared_ptr<OpenAIToolExecutor>;
  static constexpr std::string_view name = "openAIToolExecutor";
  static Value liveValue();
};

}  // namespace Vorna
