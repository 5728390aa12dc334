#pragma once

#include <memory>
#include <string_view>

namespace Platform {

class SharedSpace;

// `sharedSpace`: the space of shared keys in force (SharedSpace.hpp); none, the process's, live
// and in tests alike. A test that runs several programs in one process gives each its own.
struct SharedSpaceKey {
  using Value = std::shared_ptr<SharedSpace>;
  static constexpr std::string_view name = "sharedSpace";
  static Value liveValue() { return nullptr; }
  static Value testValue() { return nullptr; }
};

}  // namespace Platform
