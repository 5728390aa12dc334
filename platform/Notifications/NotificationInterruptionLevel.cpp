/*
 * Maps interruption levels to their text names and back by searching one table, so both directions
 * agree.
 */
#include "platform/Notifications/NotificationInterruptionLevel.hpp"

#include <array>
#include <utility>

namespace Platform {

namespace {
constexpr std::array<std::pair<NotificationInterruptionLevel, std::string_view>, 4> names{{
    {NotificationInterruptionLevel::passive, "passive"},
    {NotificationInterruptionLevel::active, "active"},
    {NotificationInterruptionLevel::timeSensitive, "timeSensitive"},
    {NotificationInterruptionLevel::critical, "critical"},
}};
}  // namespace

std::string_view rawValue(NotificationInterruptionLevel level) {
  for (const auto& [value, name] : names) {
    if (value == level) return name;
  }
  // Reached only for a value outside the four enumerators, such as one cast from an integer.
  return "active";
}

std::optional<NotificationInterruptionLevel> notificationInterruptionLevelFromRawValue(std::string_view raw) {
  for (const auto& [value, name] : names) {
    if (name == raw) return value;
  }
  // The match is exact, so "Active" finds nothing.
  return std::nullopt;
}

}  // namespace Platform
