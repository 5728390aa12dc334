#pragma once

#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/Sources/Data/GoogleAccountManager/GoogleCalendarIncrementalSyncResult.hpp"
#include "core/Sources/Models/Event.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

// One calendar's fetched changes in the form they are applied in: the changed events, one per
// occurrence (the first of each stays), and the Google ids reported cancelled, which name single
// events and whole series alike. Google gives an invitation one id in every attendee's calendar,
// so a cancellation takes only events of the calendar and account that reported it. The steps that touch the cache file and the shared keys run in
// the Google calendar control; the decisions they take are made here, without any I/O.
struct GoogleSyncResultApplication {
  // A freshly created event is spared while it is younger than this, so a sync that began before
  // the creation reached Google does not take it away again.
  static constexpr double pendingCreationLifetime = 120;

  std::vector<ZelCore::Event> changed;
  std::unordered_set<std::string> cancelled;
  std::string calendarID;  // the reporting calendar, as its events carry it
  std::string email;       // of the reporting account

  GoogleSyncResultApplication(const GoogleCalendarIncrementalSyncResult& result, std::string reportingCalendarID,
                              std::string reportingEmail);

  // Whether a cancelled id may take the event: one of the reporting calendar of that account.
  bool isCancellable(const ZelCore::Event& event) const { return isInCalendar(event, calendarID, email); }

  // Nothing changed and nothing cancelled: such a result writes nothing at all.
  bool isEmpty() const { return changed.empty() && cancelled.empty(); }

  // The pending creations that still protect their events at `now`: those not reported cancelled
  // and created less than pendingCreationLifetime seconds before (one exactly that old goes).
  std::map<std::string, Platform::Date> prunedPendingCreations(const std::map<std::string, Platform::Date>& pending,
                                                               Platform::Date now) const;

  // The live list after this result: every cancelled event and every instance of a cancelled
  // series of the reporting calendar leaves it, except the protected ids; then the changed events are merged in by
  // occurrence. The list is replaced only when the merge changes it, so observers of a result that
  // changes nothing hear nothing. Returns whether the list changed.
  bool applyTo(Platform::IdentifiedArray<ZelCore::Event>& events, const std::unordered_set<std::string>& protectedIDs) const;

  // Whether the event is of that Google calendar of that account (exact calendar id and e-mail;
  // events of local calendars never are).
  static bool isInCalendar(const ZelCore::Event& event, const std::string& calendarID, const std::string& email);
};

}  // namespace Vorna
