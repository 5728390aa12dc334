#pragma once

namespace Vorna {

// Where a control's text sits beside its icon and on which side its floating content opens.
enum class ControlAlignment { center, leading, trailing, top, bottom, topLeading, topTrailing, bottomLeading, bottomTrailing };

}  // namespace Vorna
