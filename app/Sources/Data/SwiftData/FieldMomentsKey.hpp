#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

class FieldMoments;

// The dependency "fieldMoments": one memory per dependency base (the program's, or a test's).
struct FieldMomentsKey {
  using Value = std::shared_ptr<FieldMoments>;
  static constexpr std::string_view name = "fieldMoments";
  static Value liveValue();
  static Value testValue();
};

}  // namespace Vorna
