/*
 * Combines the stored name and description with the subclass's parameters() into one declaration.
 */
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAITool.hpp"

namespace Vorna {

Platform::ChatCompletionRequest::Tool OpenAITool::definition() const {
  return {"function", {name_, description_, parameters()}};
}

}  // namespace Vorna
