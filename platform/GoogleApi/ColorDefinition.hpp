#pragma once

#include <string>

namespace Platform::GoogleApi {

// One colour of the palette: hex texts ("#a4bdfc"), empty when the reply gave none.
struct ColorDefinition {
  std::string background;
  std::string foreground;

  bool operator==(const ColorDefinition&) const = default;
};

}  // namespace Platform::GoogleApi
