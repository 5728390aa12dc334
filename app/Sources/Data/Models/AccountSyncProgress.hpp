#pragma once

#include <cstdint>
#include <string>

namespace Vorna {

// How far the calendar sync of one Google account has come.
struct AccountSyncProgress {
  std::string email;
  std::int64_t completedCalendars = 0;
  std::int64_t totalCalendars = 0;

  // An account with no calendars counts as complete.
  bool isComplete() const { return completedCalendars >= totalCalendars; }
  // 0 when there is nothing to sync; may exceed 1 when more were synced than announced.
  double progress() const {
    return totalCalendars < 1 ? 0.0 : static_cast<double>(completedCalendars) / static_cast<double>(totalCalendars);
  }

  bool operator==(const AccountSyncProgress&) const = default;
};

}  // namespace Vorna
