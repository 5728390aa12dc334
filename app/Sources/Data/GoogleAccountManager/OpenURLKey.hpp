#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Vorna {

// The dependency key "openURL": hands a web address to the desktop's browser. Returns whether the
// desktop accepted it.
struct OpenURLKey {
  using Value = std::function<bool(const std::string&)>;
  static constexpr std::string_view name = "openURL";
  static Value liveValue();
};

}  // namespace Vorna
