#include "app/Sources/Intelligence/OpenAI/OpenAIToolExecutor/OpenAIToolExecutorKey.hpp"

#include "app/Sources/Intelligence/OpenAI/OpenAIToolExecutor/OpenAIToolExecutor.hpp"

namespace Vorna {

OpenAIToolExecutorKey::Value OpenAIToolExecutorKey::liveValue() {
  // Made once by the live dependency base and kept for the rest of the process.
  return std::make_shared<OpenAIToolExecutor>(OpenAIToolExecutor::Environment::live());
}

}  // namespace Vorna
