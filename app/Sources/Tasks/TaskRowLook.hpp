#pragma once

// What the task row's views share of their look: the row's corner radius, its paddings and the
// default text colour (black on light, white on dark).

#include "core/Sources/DesignSystem/ThemedColor.hpp"

namespace Vorna::TaskRowLook {

inline constexpr double cornerRadius = 10;
inline constexpr double verticalPadding = 6;
inline constexpr double horizontalPadding = 10;
inline constexpr double contentSpacing = 8;
inline constexpr double titleSpacing = 2;

inline ZelCore::ThemedColor label() { return {.light = {0, 0, 0, 1}, .dark = {1, 1, 1, 1}}; }

}  // namespace Vorna::TaskRowLook
