#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarPublish.hpp"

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

}  // namespace Vorna::AppleCalendarPublish
