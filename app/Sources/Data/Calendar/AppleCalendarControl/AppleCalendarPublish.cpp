#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarPublish.hpp"

#include <utility>

namespace Vorna::AppleCalendarPublish {

FetchedOccurrences FetchedOccurrences::of(
    const std::vector<ZelCore::Event>& events) {
  FetchedOccurrences fetched;
  fetched.identities.reserve(events.size());
  for (const auto& event : events) {
    fetched.identities.insert(ZelCore::identity(event));
    fetched.eventIDs.insert(event.eventID);
  }
  return fetched;
}

FetchedOccurrences FetchedOccurrences::keepingFirstOf(
    std::vector<ZelCore::Event>& events) {
  // One pass: the set that gathers the occurrences also tells the repeats, and the list is only
  // compacted past the first repeat.
  FetchedOccurrences fetched;
  fetched.identities.reserve(events.size());
  std::size_t kept = 0;
  for (std::size_t index = 0; index < events.size(); ++index) {
    if (!fetched.identities.insert(ZelCore::identity(events[index])).second) continue;
    fetched.eventIDs.insert(events[index].eventID);
    if (kept != index) events[kept] = std::move(events[index]);
    ++kept;
  }
  events.erase(events.begin() + static_cast<std::ptrdiff_t>(kept), events.end());
  return fetched;
}

}  // namespace Vorna::AppleCalendarPublish
