#pragma once

#include <cstdint>
#include <string_view>

namespace Vorna {

// How busy the sync engine's background maintenance may be: the window on screen and in use, the
// window hidden or closed, or no maintenance at all.
enum class SyncMaintenanceActivityMode : std::uint8_t { visibleActive, hiddenOrClosed, inactive };

std::string_view rawValue(SyncMaintenanceActivityMode mode);

}  // namespace Vorna
