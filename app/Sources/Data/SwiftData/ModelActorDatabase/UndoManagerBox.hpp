#pragma once

#include <memory>

#include "platform/Undo/UndoManager.hpp"

namespace Vorna {

// Carries the window's undo manager (or its absence) between the main actor and the store actor.
// The store actor keeps only a weak reference: the window owns its manager.
struct UndoManagerBox {
  std::shared_ptr<Platform::UndoManager> value;
};

}  // namespace Vorna
