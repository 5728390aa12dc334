#pragma once

namespace Vorna {

// Where a date's column stands after a scroll to it: at the left edge, centred, or at the right edge.
enum class ScrollAlignment { leading, center, trailing };

}  // namespace Vorna
