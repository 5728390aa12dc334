#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace Vorna {

// An event's status as Google Calendar writes it.
enum class GoogleCalendarEventStatus { confirmed, tentative, cancelled };

inline constexpr std::array allGoogleCalendarEventStatuses{
    GoogleCalendarEventStatus::confirmed, GoogleCalendarEventStatus::tentative, GoogleCalendarEventStatus::cancelled};

constexpr std::string_view rawValue(GoogleCalendarEventStatus status) {
  switch (status) {
    case GoogleCalendarEventStatus::confirmed: return "confirmed";
    case GoogleCalendarEventStatus::tentative: return "tentative";
    case GoogleCalendarEventStatus::cancelled: break;
  }
  return "cancelled";
}

// The status of exactly that text; none for any other.
constexpr std::optional<GoogleCalendarEventStatus> googleCalendarEventStatus(std::string_view text) {
  for (const auto status : allGoogleCalendarEventStatuses) {
    if (rawValue(status) == text) return status;
  }
  return std::nullopt;
}

}  // namespace Vorna
