#pragma once

#include <functional>
#include <memory>

#include "app/Sources/Data/Models/AssistantServiceSettings.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAITool.hpp"

namespace Platform {
class ChatCompletionsClient;
}

namespace Vorna {

// The assistant's twelve tools, keyed by name. Their descriptions and labels are looked up now, in
// the language current at this moment. The web search goes through the client's HTTP client to
// the address the settings give at each call.
OpenAIToolTable makeOpenAITools(std::shared_ptr<Platform::ChatCompletionsClient> client,
                                std::function<AssistantServiceSettings()> settings);

}  // namespace Vorna
