#pragma once

#include "platform/Concurrency/AsyncFwd.hpp"

#include <functional>

namespace Platform {

// One reversible change of an undo step: how to take it back and how to make it again. Both are
// started on the main actor and may hop elsewhere (the store actor) before they finish; the undo
// manager waits for them, so its notifications go out only once the change is in place. Either
// may fail: the manager then puts back what the step had already reverted and keeps the step.
struct UndoAction {
  std::function<Async<void>()> undo;
  std::function<Async<void>()> redo;
};

}  // namespace Platform
