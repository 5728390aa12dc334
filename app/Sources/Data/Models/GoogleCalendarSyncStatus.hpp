#pragma once

#include <vector>

#include "app/Sources/Data/Models/AccountSyncProgress.hpp"

namespace Vorna {

// The progress of a running Google calendar sync, one entry per account.
struct GoogleCalendarSyncStatus {
  std::vector<AccountSyncProgress> accounts;
  bool isActive = false;
  bool isDone = false;

  // No accounts, not active, not done.
  static const GoogleCalendarSyncStatus& idle();

  // Calendars synced over calendars to sync, summed over all accounts (so an account with more
  // calendars weighs more); 0 when there is nothing to sync.
  double progress() const;

  bool operator==(const GoogleCalendarSyncStatus&) const = default;
};

}  // namespace Vorna
