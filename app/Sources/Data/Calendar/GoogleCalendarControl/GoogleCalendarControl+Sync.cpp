// The Google sync: every connected account, one after another, fetched by the account manager and
// applied calendar by calendar to the event cache file and then to "allEvents"; each calendar's
// new sync token is stored only once its result is applied, so a token never moves past changes
// that did not land.

#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleSyncResultApplication.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/SyncTokenStore.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountManager.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "core/Sources/Models/Participant.hpp"
#include "platform/Base/ExceptionDescription.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

using Outcome = GoogleCalendarIncrementalSyncOutcome;

constexpr auto statusLinger = std::chrono::seconds(2);

const Platform::Logger& syncLogger() {
  static const Platform::Logger logger("GoogleCalendarControl");
  return logger;
}

// Sets the count of the first entry of exactly that e-mail; a report for an account the status
// does not list changes nothing. The total stays as the calendar-list pass found it.
void reportProgress(const std::string& email, int finished) {
  Platform::Shared(SharedKeys::googleCalendarSyncStatus).withLock([&](GoogleCalendarSyncStatus& status) {
    for (auto& account : status.accounts) {
      if (account.email != email) continue;
      account.completedCalendars = finished;
      return;
    }
  });
}

void resetStatus() { Platform::Shared(SharedKeys::googleCalendarSyncStatus).set(GoogleCalendarSyncStatus::idle()); }

// Whether the account is still connected. A list that cannot be read counts as no: applying and
// storing nothing is safe, since the account's next sync starts again from its old tokens.
Platform::Async<bool> isStillStored(std::shared_ptr<GoogleAccountManager> manager, std::string email) {
  std::exception_ptr failure;
  std::vector<GoogleAccount> accounts;
  try {
    auto loading = manager->loadAccounts();
    accounts = co_await std::move(loading);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (Platform::isCancellation(failure)) std::rethrow_exception(failure);
    syncLogger().error("performIncrementalSync failed: {}", Platform::priv(Platform::describeException(failure)));
    co_return false;
  }
  const std::string normalized = ZelCore::normalizedEmail(email);
  for (const auto& account : accounts) {
    if (ZelCore::normalizedEmail(account.email) == normalized) co_return true;
  }
  co_return false;
}

Platform::Async<void> storeToken(std::optional<std::string> token, std::string email, std::string calendarID) {
  if (!token) co_return;
  auto storing = Platform::Dependency<SyncTokenStoreKey>{}()->setToken(*token, std::move(email), std::move(calendarID));
  co_await std::move(storing);
}

}  // namespace

Platform::Async<void> GoogleCalendarControl::applyOutcome(std::string calendarID, std::string email,
                                                          GoogleCalendarIncrementalSyncOutcome outcome) {
  std::exception_ptr failure;
  try {
    if (auto* success = std::get_if<Outcome::Success>(&outcome.value)) {
      auto applying = applyCalendarSyncResult(success->result, calendarID, email);
      co_await std::move(applying);
      auto storing = storeToken(success->result.nextSyncToken, email, calendarID);
      co_await std::move(storing);
    } else {
      auto& expired = std::get<Outcome::TokenExpired>(outcome.value);
      auto purging = purgeCalendarEvents(expired.calendarId, expired.email);
      co_await std::move(purging);
      auto applying = applyCalendarSyncResult(expired.fullSyncResult, expired.calendarId, expired.email);
      co_await std::move(applying);
      auto storing = storeToken(expired.fullSyncResult.nextSyncToken, expired.email, expired.calendarId);
      co_await std::move(storing);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  if (Platform::isCancellation(failure)) std::rethrow_exception(failure);
  // The token stays where it was, so the next sync brings these changes again; the account's
  // other calendars still go on.
  syncLogger().error("Failed to apply the sync of calendar {} of account {}: {}", Platform::priv(calendarID),
                     Platform::priv(email), Platform::priv(Platform::describeException(failure)));
}

Platform::Async<void> GoogleCalendarControl::syncCalendars(bool reportsProgress, GoogleCalendarRequestPriority priority) {
  const auto manager = Platform::Dependency<GoogleAccountManagerKey>{}();
  std::vector<GoogleAccount> accounts;
  std::exception_ptr failure;
  try {
    auto loading = manager->loadAccounts();
    accounts = co_await std::move(loading);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (Platform::isCancellation(failure)) std::rethrow_exception(failure);
    syncLogger().error("performIncrementalSync failed: {}", Platform::priv(Platform::describeException(failure)));
    co_return;
  }
  if (accounts.empty()) co_return;

  GoogleAccountManager::FetchProgress progress;
  bool statusPublished = false;
  try {
    if (reportsProgress) {
      std::vector<AccountSyncProgress> counted;
      for (const auto& account : accounts) {
        std::int64_t total = 0;
        std::exception_ptr listFailure;
        try {
          auto listing = manager->fetchCalendarList(account.email, priority);
          total = static_cast<std::int64_t>((co_await std::move(listing)).size());
        } catch (...) {
          listFailure = std::current_exception();
        }
        // A list that fails here shows 0 of 0; the account's own fetch still runs.
        if (listFailure && Platform::isCancellation(listFailure)) std::rethrow_exception(listFailure);
        counted.push_back({account.email, 0, total});
      }
      Platform::Shared(SharedKeys::googleCalendarSyncStatus).set({std::move(counted), true, false});
      statusPublished = true;
      progress = [](const std::string& email, int finished, int) { reportProgress(email, finished); };
    }

    for (const auto& account : accounts) {
      GoogleAccountManager::FetchOutcomes outcomes;
      std::exception_ptr fetchFailure;
      try {
        auto fetching = manager->fetchEvents(account.email, priority, progress);
        outcomes = co_await std::move(fetching);
      } catch (...) {
        fetchFailure = std::current_exception();
      }
      if (fetchFailure) {
        if (Platform::isCancellation(fetchFailure)) std::rethrow_exception(fetchFailure);
        // Nothing of the account is applied and none of its tokens moves on.
        syncLogger().error("Incremental sync failed for account {}: {}", Platform::priv(account.email),
                           Platform::priv(Platform::describeException(fetchFailure)));
        continue;
      }
      // An account removed while it was fetched has had its events purged: bringing them back, or
      // storing tokens for it, would resurrect what the user disconnected.
      auto checking = isStillStored(manager, account.email);
      if (!co_await std::move(checking)) continue;

      for (auto& [calendarID, outcome] : outcomes) {
        auto applying = applyOutcome(calendarID, account.email, std::move(outcome));
        co_await std::move(applying);
      }
    }
  } catch (...) {
    // Cancelled part-way: the indicator does not stay on a run that is over.
    if (statusPublished) resetStatus();
    throw;
  }

  if (!reportsProgress) co_return;
  Platform::Shared(SharedKeys::googleCalendarSyncStatus).withLock([](GoogleCalendarSyncStatus& status) {
    status.isDone = true;
  });
  // The finished state stays on screen a moment; a cancelled wait ends it at once.
  try {
    auto lingering = Platform::Dependency<Platform::ContinuousClockKey>{}()->sleep(statusLinger);
    co_await std::move(lingering);
  } catch (...) {
  }
  resetStatus();
}

Platform::Async<void> GoogleCalendarControl::applyCalendarSyncResult(GoogleCalendarIncrementalSyncResult result,
                                                                      std::string calendarID, std::string email) {
  const GoogleSyncResultApplication application(result, std::move(calendarID), std::move(email));
  if (application.isEmpty()) co_return;

  // The file first, in one write: the calendar's cancelled events and every instance of its
  // cancelled series leave it, so they do not come back at the next start, and the changed events
  // are merged in. A write that fails throws here, before "allEvents" changes.
  auto saving = Platform::Dependency<EventCacheManagerKey>{}()->removeAndSaveEvents(
      application.cancelled, {}, application.cancelled, application.changed,
      [&application](const ZelCore::Event& event) { return application.isCancellable(event); });
  co_await std::move(saving);

  const Platform::Date now = Platform::Dependency<Platform::DateKey>{}()();
  const auto protectedIDs = Platform::Shared(SharedKeys::pendingGoogleEventCreations)
                                .withLock([&](std::map<std::string, Platform::Date>& pending) {
                                  pending = application.prunedPendingCreations(pending, now);
                                  std::unordered_set<std::string> ids;
                                  for (const auto& entry : pending) ids.insert(entry.first);
                                  return ids;
                                });
  Platform::Shared(SharedKeys::allEvents).withLock([&](Platform::IdentifiedArray<ZelCore::Event>& events) {
    (void)application.applyTo(events, protectedIDs);
  });
}

Platform::Async<void> GoogleCalendarControl::purgeCalendarEvents(std::string calendarID, std::string email) {
  auto ids = Platform::Shared(SharedKeys::allEvents).withLock([&](Platform::IdentifiedArray<ZelCore::Event>& events) {
    std::unordered_set<std::string> found;
    for (const auto& event : events) {
      if (GoogleSyncResultApplication::isInCalendar(event, calendarID, email)) found.insert(event.id);
    }
    if (!found.empty()) events.removeIf([&found](const ZelCore::Event& event) { return found.contains(event.id); });
    return found;
  });
  // Removing by id alone: the same invitation in another calendar or account shares the iCal UID
  // and the series id, and stays.
  const auto cache = Platform::Dependency<EventCacheManagerKey>{}();
  auto loading = cache->loadCachedEvents();
  const auto cached = co_await std::move(loading);
  for (const auto& event : cached) {
    if (GoogleSyncResultApplication::isInCalendar(event, calendarID, email)) ids.insert(event.id);
  }
  auto removing = cache->removeEvents(std::move(ids), {}, {});
  co_await std::move(removing);
}

}  // namespace Vorna
