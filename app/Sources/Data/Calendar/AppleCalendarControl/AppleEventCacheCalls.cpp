#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleEventCacheCalls.hpp"

#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"

namespace Vorna::AppleEventCacheCalls {

// The cache file's reading and writing arrive with the cache itself; until then it holds nothing
// and these calls have nothing to change.
Platform::Async<void> removeEvents(std::unordered_set<std::string>, std::unordered_set<std::string>,
                                   std::unordered_set<std::string>) {
  co_return;
}

Platform::Async<void> scheduleSave() { co_return; }

Platform::Async<void> saveNow() { co_return; }

Platform::Async<std::vector<std::string>> occurrenceIDsFrom(std::string, Platform::Date) {
  co_return std::vector<std::string>{};
}

Platform::Async<void> mergeArchive(std::vector<ZelCore::Event>) { co_return; }

}  // namespace Vorna::AppleEventCacheCalls
