#pragma once

#include <functional>
#include <string_view>

namespace Vorna {

// The dependency key "clearUndoHistory": forgets the main window's undo and redo steps, which
// would act on records a wipe deleted. The program installs its own; without it nothing happens.
struct ClearUndoHistoryKey {
  using Value = std::function<void()>;
  static constexpr std::string_view name = "clearUndoHistory";
  static Value liveValue() {
    return [] {};
  }
};

}  // namespace Vorna
