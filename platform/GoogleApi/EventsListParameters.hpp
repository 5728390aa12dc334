#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Base/Date.hpp"

namespace Platform::GoogleApi {

// The parameters of events.list; each one left unset is not sent, so the server's default holds.
// Sent in the order of the members; times in RFC 3339 UTC, booleans "true"/"false", one
// "eventTypes" item per type. A sync token excludes the time bounds.
struct EventsListParameters {
  std::optional<Date> timeMin;
  std::optional<Date> timeMax;
  std::optional<bool> singleEvents;
  std::optional<bool> showDeleted;
  std::optional<bool> showHiddenInvitations;
  std::vector<std::string> eventTypes;
  std::optional<std::string> syncToken;
  std::optional<std::string> pageToken;
  std::optional<int> maxResults;

  bool operator==(const EventsListParameters&) const = default;
};

}  // namespace Platform::GoogleApi
