#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace Vorna {

// What a warning banner is telling the user; the banner picks its styling from it.
enum class WarningType {
  info,     // neutral hints
  warning,  // input the user must correct
  error,    // failed user actions
  success,  // confirmations
  streak,   // the streak announcement
};

std::string_view rawValue(WarningType type);
// Exact, case-sensitive: only the five raw values make a type.
std::optional<WarningType> warningTypeFromRawValue(std::string_view text);

}  // namespace Vorna

template <>
struct std::hash<Vorna::WarningType> {
  std::size_t operator()(Vorna::WarningType type) const noexcept {
    return std::hash<std::string_view>{}(Vorna::rawValue(type));
  }
};
