#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleEventCacheCalls.hpp"

#include "app/Sources/Data/Calendar/CalendarManager/ArchiveGathering.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"

namespace Vorna::AppleEventCacheCalls {

namespace {

std::shared_ptr<EventCacheManager> cache() { return Platform::Dependency<EventCacheManagerKey>{}(); }

}  // namespace

Platform::Async<void> removeEvents(std::unordered_set<std::string> ids, std::unordered_set<std::string> eventIDs,
                                   std::unordered_set<std::string> recurringEventIDs) {
  auto removing = cache()->removeEvents(std::move(ids), std::move(eventIDs), std::move(recurringEventIDs));
  co_await std::move(removing);
}

Platform::Async<void> scheduleSave() {
  auto scheduling = cache()->scheduleSave(1.0);
  co_await std::move(scheduling);
}

Platform::Async<void> saveNow() {
  auto saving = cache()->saveNow();
  co_await std::move(saving);
}

Platform::Async<std::vector<std::string>> occurrenceIDsFrom(std::string eventID, Platform::Date from) {
  auto reading = cache()->cachedEventsInRange(from, Platform::Date::distantFuture());
  std::vector<std::string> ids;
  for (const auto& event : co_await std::move(reading)) {
    if (!event.source.isGoogle() && event.eventID == eventID && event.originalStartTime.value_or(event.startDate) >= from) {
      ids.push_back(event.id);
    }
  }
  co_return ids;
}

Platform::Async<bool> mergeArchive(ArchiveGathering gathering) {
  auto merging = cache()->mergeArchive(std::move(gathering));
  co_return co_await std::move(merging);
}

}  // namespace Vorna::AppleEventCacheCalls
