#pragma once

namespace ZelCore {

// The shared spacing constants, in points.
struct SpacingManager {
  static constexpr double large = 24;
  static constexpr double medium = 12;
  static constexpr double largeAlt = 24;
  static constexpr double small = 10;
  // What a layout uses where it asks for no amount of its own: the padding around a view's
  // content, and the space between the items of a stack.
  static constexpr double defaultPadding = 16;
  static constexpr double defaultSpacing = 8;
};

}  // namespace ZelCore
