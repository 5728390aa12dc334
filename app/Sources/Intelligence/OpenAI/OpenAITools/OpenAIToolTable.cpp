#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAIToolTable.hpp"

namespace Vorna {

OpenAIToolTable makeOpenAITools() {
  OpenAIToolTable table;
  return table;
}

}  // namespace Vorna
