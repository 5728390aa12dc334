#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/Sources/Models/Event.hpp"

namespace Vorna {

// What one sync of a Google calendar read: the events created or changed (in the server's order),
// the Google ids of those cancelled or deleted, and the token of the next incremental sync. The
// token travels with the result, and only whoever has applied the result stores it, so a token
// never moves past changes that were not applied.
struct GoogleCalendarIncrementalSyncResult {
  std::vector<ZelCore::Event> changedEvents;
  std::vector<std::string> cancelledEventIDs;
  std::optional<std::string> nextSyncToken;

  bool operator==(const GoogleCalendarIncrementalSyncResult&) const = default;
};

}  // namespace Vorna
