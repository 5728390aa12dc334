#pragma once

#include "core/Sources/DesignSystem/SpacingManager.hpp"

// The month day cell's geometry and type sizes, in points. The grid keeps them at every font
// factor: its 22-point row pitch is fixed.

namespace Vorna::MonthDayCellMetrics {

inline constexpr int maximumRows = 8;
inline constexpr double headerTop = 6;          // from the cell's top to the header band
inline constexpr double headerHeight = 22;
inline constexpr double containerGap = 5;       // between the header and the rows
inline constexpr double bottomMargin = 6;       // below the rows
inline constexpr double chrome = headerTop + headerHeight + containerGap + bottomMargin;  // 39
inline constexpr double rowHeight = 18;
inline constexpr double rowPitch = 22;
inline constexpr double rowGap = rowPitch - rowHeight;
inline constexpr double footerHeight = 12;
inline constexpr double footerRoom = 14;        // what must remain under the lowest row for a footer
inline constexpr double footerInset = ZelCore::SpacingManager::defaultSpacing;
inline constexpr double footerGapUnderRows = ZelCore::SpacingManager::medium;
inline constexpr double barEndInset = 3;        // a bar's closed end keeps this far from the cell edge
inline constexpr double cornerRadius = 5;
inline constexpr double labelInset = ZelCore::SpacingManager::defaultSpacing;
inline constexpr double labelTop = 4;           // the day label within the header band
inline constexpr double labelHeight = 16;
inline constexpr double labelMinimumWidth = 32;
inline constexpr double labelPadding = 6;
inline constexpr double pillMinimum = 18;
inline constexpr double pillPadding = 4;
inline constexpr double prefixGap = 4;          // between the month prefix and the pill
inline constexpr double stripeX = 6;
inline constexpr double stripeWidth = 3;
inline constexpr double stripeHeight = 12;
inline constexpr double stripeRadius = 1.5;
inline constexpr double stripedTextX = 15;
inline constexpr double plainTextX = 8;
inline constexpr double textTrailingInset = 6;
inline constexpr double prefixRoom = 12;      // kept free left of the pill
inline constexpr double prefixPadding = 2;
inline constexpr double prefixMinimumWidth = 22;
inline constexpr double textInsetY = 2;
inline constexpr double dividerWidth = 1;

inline constexpr double dayFontSize = 12;
inline constexpr double todayFontSize = 11;
inline constexpr double rowFontSize = 11;
inline constexpr double footerFontSize = 10;

// Fill opacities of the rows.
inline constexpr double overlayBarOpacity = 0.12;
inline constexpr double awaitingBarOpacity = 0.12;
inline constexpr double barOpacity = 0.25;
inline constexpr double overlayTimedOpacity = 0.08;
inline constexpr double answeredAwayOpacity = 0.6;  // a declined or unanswered timed row
inline constexpr double outlineOpacity = 0.9;
// The cell's background: secondary background at these opacities (weekend days at full).
inline constexpr double displayedMonthBackgroundOpacity = 0.07;
inline constexpr double otherMonthBackgroundOpacity = 0.03;

}  // namespace Vorna::MonthDayCellMetrics
