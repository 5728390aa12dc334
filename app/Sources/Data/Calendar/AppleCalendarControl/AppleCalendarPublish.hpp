#pragma once

// The values the local calendars' publish path keeps between reads: what a fetch found, what a
// comparison with "allEvents" removed, the days and windows it read, and a repeat rule's parts as
// the store numbers them. The control names them as its own (`AppleCalendarControl::DayWindow`).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/Sources/Models/Event.hpp"
#include "core/Sources/Models/EventIdentity.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna::AppleCalendarPublish {

// What a window's or a day's fetch found: the occurrences and the provider event ids.
struct FetchedOccurrences {
  std::unordered_set<ZelCore::EventIdentity> identities;
  std::unordered_set<std::string> eventIDs;

  static FetchedOccurrences of(const std::vector<ZelCore::Event>& events);
};

// The outcome of comparing "allEvents" with what a fetch found.
struct DeletedAppleEventsResult {
  std::vector<ZelCore::Event> remainingEvents;  // the list without the removed events, in order
  std::unordered_set<std::string> removedIDs;
  // Only provider event ids (and series ids) of which the fetch found no occurrence at all: an
  // occurrence deleted from a continuing series leaves the rest of the series in the cache.
  std::unordered_set<std::string> removedEventIDs;
  std::unordered_set<std::string> removedRecurringParentIDs;

  bool removedAny() const {
    return !removedIDs.empty() || !removedEventIDs.empty() || !removedRecurringParentIDs.empty();
  }
};

// One day read by a refresh of shown days: its bounds and what the store had on it.
struct DayWindow {
  Platform::Date start, end;
  FetchedOccurrences fetched;
};
// How many local entries "allEvents" held in a window, at one revision of the list: a steady
// refetch of that window finds the list unchanged and need not count them again.
struct WindowEntryCount {
  std::uint64_t revision = 0;
  Platform::Date start, end;
  std::ptrdiff_t localEntries = -1;  // none counted yet
};

// The store's parts of a repeat rule, numbered as the store numbers them (weekdays 1 = Sunday).
struct RecurrenceParts {
  std::optional<std::vector<int>> daysOfTheWeek, daysOfTheMonth, monthsOfTheYear, setPositions;

  bool operator==(const RecurrenceParts&) const = default;
};

}  // namespace Vorna::AppleCalendarPublish
