#pragma once

namespace ZelCore {

// The shared spacing constants, in points.
struct SpacingManager {
  static constexpr double large = 24;
  static constexpr double medium = 12;
  static constexpr double largeAlt = 24;
  static constexpr double small = 10;
};

}  // namespace ZelCore
