/*
 * Derives text sizes and weights from fixed tables per style; only scaledSize depends on shared
 * state, the stored text scale.
 */
#include "core/Sources/DesignSystem/FontSizeManager.hpp"

#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/Shared/Shared.hpp"

namespace ZelCore {

double FontSizeManager::baseSize(TextStyle style) {
  switch (style) {
    case TextStyle::largeTitle: return 24;
    case TextStyle::title: return 22;
    case TextStyle::title2: return 17;
    case TextStyle::title3: return 15;
    case TextStyle::headline: return 13;
    case TextStyle::subheadline: return 11;
    case TextStyle::body: return 13;
    case TextStyle::callout: return 12;
    case TextStyle::footnote: return 10;
    case TextStyle::caption: return 10;
    case TextStyle::caption2: return 10;
  }
  // Reached only by a value outside the enumerators; it falls back to the body size.
  return 13;
}

double FontSizeManager::scaledSize(TextStyle style) {
  // The scale is read on each call and not clamped here: body text at a scale of 1.5 gives 13 *
  // 1.5 = 19.5 points.
  return baseSize(style) * Platform::Shared<double>(fontFactor).value();
}

FontWeight FontSizeManager::defaultWeight(TextStyle style) {
  switch (style) {
    case TextStyle::largeTitle:
    case TextStyle::title:
    case TextStyle::title2:
    case TextStyle::title3: return FontWeight::semibold;
    case TextStyle::headline: return FontWeight::medium;
    default: return FontWeight::regular;
  }
}

}  // namespace ZelCore
