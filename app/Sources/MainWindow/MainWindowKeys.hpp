#pragma once

// The shared keys of the main window itself, beside it.

#include <string>

#include "platform/Shared/SharedKey.hpp"

namespace Vorna::MainWindowKeys {

// The window's size, place and maximised state as it was last hidden (Qt's geometry record, in
// base64); empty until then.
inline constexpr auto geometry = Platform::SharedKey<std::string>::appStorage("mainWindowGeometry", [] { return std::string(); });

}  // namespace Vorna::MainWindowKeys
