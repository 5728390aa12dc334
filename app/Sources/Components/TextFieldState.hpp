#pragma once

namespace Vorna {

// The look of an editor text field's border: normal, or red for an error.
enum class TextFieldState { normal, error };

}  // namespace Vorna
