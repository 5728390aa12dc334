#pragma once

#include <cstdint>
#include <string_view>

namespace Vorna {

// Whether the program is in use: its window has the focus (active), it is on screen but another
// program has the focus (inactive), or it is hidden or suspended (background).
enum class ScenePhase : std::uint8_t { background, inactive, active };

std::string_view rawValue(ScenePhase phase);

}  // namespace Vorna
