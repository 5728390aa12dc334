#pragma once

#include "platform/Shared/SharedKey.hpp"

namespace ZelCore {

// The user's text scale, by which the scaled fonts multiply their base sizes: the app-storage
// key "fontFactor", 1.0 when nothing is stored. The app-state catalogue refers to this one
// declaration.
inline constexpr auto fontFactor =
    Platform::SharedKey<double>::appStorage("fontFactor", [] { return 1.0; });

}  // namespace ZelCore
