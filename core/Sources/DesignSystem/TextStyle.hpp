#pragma once

namespace ZelCore {

// The text styles every text is set in; each has a base size (FontSizeManager).
enum class TextStyle { largeTitle, title, title2, title3, headline, subheadline, body, callout, footnote, caption, caption2 };

// Font weights, lightest first.
enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

}  // namespace ZelCore
