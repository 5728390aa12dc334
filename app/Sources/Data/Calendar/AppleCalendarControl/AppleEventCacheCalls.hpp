#pragma once

// What the local calendar control hands to the event cache (the key `eventCacheManager`), in one
// place: removals of what the store lost, the delayed and the immediate save of "allEvents", the
// cached occurrences of a series from a date on, and the archive merge of the warm-up.

#include <string>
#include <unordered_set>
#include <vector>

#include "core/Sources/Models/Event.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {
class ArchiveGathering;
}

namespace Vorna::AppleEventCacheCalls {

[[nodiscard]] Platform::Async<void> removeEvents(std::unordered_set<std::string> ids,
                                                 std::unordered_set<std::string> eventIDs,
                                                 std::unordered_set<std::string> recurringEventIDs);
// Writes "allEvents" into the cache a second after the last call.
[[nodiscard]] Platform::Async<void> scheduleSave();
[[nodiscard]] Platform::Async<void> saveNow();
// The ids of the cached local occurrences of `eventID` whose original start is at or after `from`.
[[nodiscard]] Platform::Async<std::vector<std::string>> occurrenceIDsFrom(std::string eventID, Platform::Date from);
[[nodiscard]] Platform::Async<bool> mergeArchive(ArchiveGathering gathering);

}  // namespace Vorna::AppleEventCacheCalls
