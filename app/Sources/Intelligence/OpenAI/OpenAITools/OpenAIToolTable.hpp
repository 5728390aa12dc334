#pragma once

#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAITool.hpp"

namespace Vorna {

// The assistant's twelve tools, keyed by name. Their descriptions and labels are looked up now, in
// the language current at this moment.
OpenAIToolTable makeOpenAITools();

}  // namespace Vorna
