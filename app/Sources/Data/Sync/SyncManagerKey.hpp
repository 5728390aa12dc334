#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

class SyncManager;

// The dependency key "syncManager": one sync manager for the running program.
struct SyncManagerKey {
  using Value = std::shared_ptr<SyncManager>;
  static constexpr std::string_view name = "syncManager";
  static Value liveValue();
};

}  // namespace Vorna
