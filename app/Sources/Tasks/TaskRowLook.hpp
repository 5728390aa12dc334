#pragma once

// What the task row's views share of their look: the row's corner radius, its paddings and the
// default text colour (black on light, white on dark).

#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "core/Sources/DesignSystem/ThemedColor.hpp"

namespace Vorna::TaskRowLook {

inline constexpr double cornerRadius = ZelCore::Radius::row;
inline constexpr double verticalPadding = 6;
inline constexpr double horizontalPadding = ZelCore::SpacingManager::small;
inline constexpr double contentSpacing = ZelCore::SpacingManager::defaultSpacing;
inline constexpr double titleSpacing = 2;

inline ZelCore::ThemedColor label() { return {.light = {0, 0, 0, 1}, .dark = {1, 1, 1, 1}}; }

}  // namespace Vorna::TaskRowLook
