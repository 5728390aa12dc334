#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

class StorageClient;

// The dependency key "storageClient".
struct StorageClientKey {
  using Value = std::shared_ptr<const StorageClient>;
  static constexpr std::string_view name = "storageClient";
  static Value liveValue();
};

}  // namespace Vorna
