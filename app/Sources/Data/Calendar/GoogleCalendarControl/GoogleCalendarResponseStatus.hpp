/*
 * Turns an attendee's answer into Google's text and back; the reading direction compares against
 * `rawValue` instead of keeping a table of its own, so the two cannot disagree.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace Vorna {

// An attendee's answer as Google Calendar writes it.
enum class GoogleCalendarResponseStatus { accepted, declined, tentative, needsAction };

// A status left out here would still be written by `rawValue` but never be read back.
inline constexpr std::array allGoogleCalendarResponseStatuses{
    GoogleCalendarResponseStatus::accepted, GoogleCalendarResponseStatus::declined,
    GoogleCalendarResponseStatus::tentative, GoogleCalendarResponseStatus::needsAction};

constexpr std::string_view rawValue(GoogleCalendarResponseStatus status) {
  switch (status) {
    case GoogleCalendarResponseStatus::accepted: return "accepted";
    case GoogleCalendarResponseStatus::declined: return "declined";
    case GoogleCalendarResponseStatus::tentative: return "tentative";
    case GoogleCalendarResponseStatus::needsAction: break;
  }
  return "needsAction";
}

// The status of exactly that text; none for any other.
constexpr std::optional<GoogleCalendarResponseStatus> googleCalendarResponseStatus(std::string_view text) {
  for (const auto status : allGoogleCalendarResponseStatuses) {
    // The comparison is exact: "accepted" is found, "Accepted" or an empty text is not.
    if (rawValue(status) == text) return status;
  }
  return std::nullopt;
}

}  // namespace Vorna
