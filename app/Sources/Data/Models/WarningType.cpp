/*
 * Turns each warning kind into its text and back; the way back compares against the same switch,
 * so the two directions agree.
 */
#include "app/Sources/Data/Models/WarningType.hpp"

namespace Vorna {

std::string_view rawValue(WarningType type) {
  switch (type) {
    case WarningType::info: return "info";
    case WarningType::warning: return "warning";
    case WarningType::error: return "error";
    case WarningType::success: return "success";
    case WarningType::streak: return "streak";
  }
  return "info";
}

std::optional<WarningType> warningTypeFromRawValue(std::string_view text) {
  // A new kind must join this list as well, or its text reads back as nothing.
  for (const WarningType type : {WarningType::info, WarningType::warning, WarningType::error,
                                 WarningType::success, WarningType::streak}) {
    if (rawValue(type) == text) return type;
  }
  return std::nullopt;
}

}  // namespace Vorna
