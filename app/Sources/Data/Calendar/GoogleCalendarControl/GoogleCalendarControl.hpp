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
  // Syncs every connected account's calendars into "allEvents"; with none connected it returns at
  // once.
  [[nodiscard]] virtual Platform::Async<void> syncCalendars(bool forceFullSync, GoogleCalendarRequestPriority priority);
};

struct GoogleCalendarControlKey {
  using Value = std::shared_ptr<GoogleCalendarControl>;
  static constexpr std::string_view name = "googleCalendarControl";
  static Value liveValue();
  static Value testValue() { return std::make_shared<GoogleCalendarControl>(); }
};

}  // namespace Vorna
