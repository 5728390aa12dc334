/*
 * Supplies a shared idle status, built on first use, and the overall fraction of a sync.
 */
#include "app/Sources/Data/Models/GoogleCalendarSyncStatus.hpp"

namespace Vorna {

const GoogleCalendarSyncStatus& GoogleCalendarSyncStatus::idle() {
  static const GoogleCalendarSyncStatus status{};
  return status;
}

double GoogleCalendarSyncStatus::progress() const {
  std::int64_t completed = 0;
  std::int64_t total = 0;
  // 3 of 4 calendars and 1 of 16 give 4 / 20 = 0.2, not the mean of the two fractions.
  for (const AccountSyncProgress& account : accounts) {
    completed += account.completedCalendars;
    total += account.totalCalendars;
  }
  return total <= 0 ? 0.0 : static_cast<double>(completed) / static_cast<double>(total);
}

}  // namespace Vorna
