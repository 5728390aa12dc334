/*
 * Ties the name `syncTokenStore` to the shared store live and a new one in tests.
 */
#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

class SyncTokenStore;

struct SyncTokenStoreKey {
  using Value = std::shared_ptr<SyncTokenStore>;
  static constexpr std::string_view name = "syncTokenStore";
  static Value liveValue();
  static Value testValue();
};

}  // namespace Vorna
