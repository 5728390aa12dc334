#pragma once

namespace Vorna {

// Whether the scope dialog asks about deleting a repeating event or saving an edit to it.
// (`delete` is a C++ keyword.)
enum class RecurringScopeMode { delete_, edit };

}  // namespace Vorna
