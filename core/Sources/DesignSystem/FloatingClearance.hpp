#pragma once

#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace ZelCore {

// The band at a window's bottom that the floating tray's idle card (the New Task button) lies in:
// the tray's padding, the card's padding around the button and the button itself, with room for a
// larger text. A grid under the tray ends above it, so its last row is never covered.
struct FloatingClearance {
  static constexpr double bottom = 3 * SpacingManager::defaultPadding + SpacingManager::large;
};

}  // namespace ZelCore
