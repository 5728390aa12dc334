#pragma once

#include <cstdint>

namespace Platform {

// A calendar colour as the store keeps it: 8-bit channels, never floats, so a colour read from a
// "#RRGGBB" file writes back unchanged.
struct StoreColor {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;

  bool operator==(const StoreColor&) const = default;
};

}  // namespace Platform
