#include "app/Sources/Intents/AddTaskPrompt.hpp"

namespace Vorna {
int AddTaskPrompt::run(int, char**) { return 1; }
}  // namespace Vorna
