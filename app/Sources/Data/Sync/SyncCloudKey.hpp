#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

class SyncCloud;

// The dependency key "syncCloud": the cloud operations the sync engine runs (tests record them).
struct SyncCloudKey {
  using Value = std::shared_ptr<const SyncCloud>;
  static constexpr std::string_view name = "syncCloud";
  static Value liveValue();
};

}  // namespace Vorna
