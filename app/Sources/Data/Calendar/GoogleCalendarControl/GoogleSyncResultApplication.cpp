/*
 * Applies one calendar's sync result to the list of events and to the record of recent creations.
 * The constructor reduces the result to unique changed events and a set of cancelled ids, which
 * the other methods only read. Pruning decides which creations still count as pending, and
 * applying removes cancelled events before it merges the changed ones.
 */
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleSyncResultApplication.hpp"

#include <utility>

#include "core/Sources/Models/EventIdentity.hpp"
#include "core/Sources/Models/GoogleEventKey.hpp"

namespace Vorna {

GoogleSyncResultApplication::GoogleSyncResultApplication(const GoogleCalendarIncrementalSyncResult& result,
                                                         std::string reportingCalendarID, std::string reportingEmail)
    : changed(ZelCore::uniqueByIdentity(result.changedEvents)),
      cancelled(result.cancelledEventIDs.begin(), result.cancelledEventIDs.end()),
      calendarID(std::move(reportingCalendarID)),
      email(std::move(reportingEmail)) {}

std::map<std::string, Platform::Date> GoogleSyncResultApplication::prunedPendingCreations(
    const std::map<std::string, Platform::Date>& pending, Platform::Date now) const {
  std::map<std::string, Platform::Date> kept;
  for (const auto& [id, created] : pending) {
    // Pending creations are keyed by bare id, so the account's e-mail is combined with it before
    // the lookup.
    if (cancelled.contains(ZelCore::googleEventID(email, id))) continue;
    // An age of 119 seconds stays and 120 goes; a creation time later than `now` gives a negative
    // age and stays. The source map is walked in key order, so the end is the right hint.
    if (now.timeIntervalSince(created) < pendingCreationLifetime) kept.emplace_hint(kept.end(), id, created);
  }
  return kept;
}

bool GoogleSyncResultApplication::applyTo(Platform::IdentifiedArray<ZelCore::Event>& events,
                                          const std::unordered_set<std::string>& protectedIDs) const {
  bool removed = false;
  if (!cancelled.empty()) {
    removed = events.removeIf([&](const ZelCore::Event& event) {
      if (protectedIDs.contains(event.id) || !isCancellable(event)) return false;
      // A cancelled series id takes its instances through `recurringEventId`, even when their own
      // ids were not reported.
      return cancelled.contains(ZelCore::googleEventID(event)) ||
             (event.recurringEventId && cancelled.contains(*event.recurringEventId));
    }) > 0;
  }
  // Only the changed records are written: the grids find what a sync changed by what the new
  // array no longer shares with the one they hold.
  const bool merged = ZelCore::mergeByIdentity(events, changed);
  return merged || removed;
}

bool GoogleSyncResultApplication::isInCalendar(const ZelCore::Event& event, const std::string& calendarID,
                                               const std::string& email) {
  return event.calendarID == calendarID && event.source.isGoogle() && event.source.email() == email;
}

}  // namespace Vorna
