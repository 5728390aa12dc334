#pragma once

// The Google calendar provider's control, in its least form: no Google account can be connected
// yet, so there is nothing to sync and no event to change. Reached through the key
// `googleCalendarControl`; tests put a recording fake there.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarEventField.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarRequestPriority.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleCalendarIncrementalSyncResult.hpp"
#include "platform/Concurrency/Async.hpp"

namespace Vorna {

class GoogleCalendarControl {
 public:
  virtual ~GoogleCalendarControl() = default;

  // Applies the changes to the event `eventID` (the Event's `id`) of the account's calendar;
  // `sendUpdates` says whom Google tells ("none", "all", "externalOnly"). Fails with
  // GoogleCalendarError noAccountsAvailable while no account is connected.
  [[nodiscard]] virtual Platform::Async<bool> updateEvent(std::string accountEmail, std::string calendarID,
                                                          std::string eventID,
                                                          std::vector<GoogleCalendarEventField> fields,
                                                          std::string sendUpdates);
  // Syncs every connected account's calendars into "allEvents" and the event cache, one account
  // after another, every request at `priority`; never fails or warns, logs each failure, and with
  // no account connected returns at once. With `reportsProgress` it first counts each account's
  // calendars and shows the run in "googleCalendarSyncStatus" until 2 s after its end. (Defined
  // with the Google sync.)
  [[nodiscard]] virtual Platform::Async<void> syncCalendars(bool reportsProgress, GoogleCalendarRequestPriority priority);

  // The Google sync
  // Brings one calendar's fetched changes into the event cache file (one write), then into
  // "allEvents": cancelled events and every instance of a cancelled series leave both, except in
  // "allEvents" the instances this program created less than 120 s ago; the changed events are
  // merged in by occurrence. Prunes "pendingGoogleEventCreations" on the way. An empty result
  // changes nothing.
  [[nodiscard]] Platform::Async<void> applyCalendarSyncResult(GoogleCalendarIncrementalSyncResult result);
  // Takes every event of that Google calendar of that account out of "allEvents" and the cache,
  // by id, before its full listing is applied; the same invitation in another calendar or account
  // stays.
  [[nodiscard]] Platform::Async<void> purgeCalendarEvents(std::string calendarID, std::string email);
};

struct GoogleCalendarControlKey {
  using Value = std::shared_ptr<GoogleCalendarControl>;
  static constexpr std::string_view name = "googleCalendarControl";
  static Value liveValue();
  static Value testValue() { return std::make_shared<GoogleCalendarControl>(); }
};

}  // namespace Vorna
