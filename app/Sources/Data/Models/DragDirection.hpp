#pragma once

namespace Vorna {

// Which way the pointer last moved while tasks are dragged; the drop places the tasks before (top)
// or after (down) their target.
enum class DragDirection { top, down, left, right, none };

}  // namespace Vorna
