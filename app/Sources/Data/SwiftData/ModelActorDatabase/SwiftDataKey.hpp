#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

class ModelActorDatabase;

// The dependency key of the local store: one store actor for everything in the running program.
struct SwiftDataKey {
  using Value = std::shared_ptr<ModelActorDatabase>;
  static constexpr std::string_view name = "swiftData";
  static Value liveValue();
  static Value previewValue();
  static Value testValue();
};

}  // namespace Vorna
