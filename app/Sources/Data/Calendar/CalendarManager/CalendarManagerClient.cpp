/*
 * Passes both calls on to CalendarManager's static operations and awaits the task they give back,
 * so results and errors reach whoever awaits the client.
 */
#include "app/Sources/Data/Calendar/CalendarManager/CalendarManagerClient.hpp"

#include <utility>

#include "app/Sources/Data/Calendar/CalendarManager/CalendarManager.hpp"

namespace Vorna {

Platform::Async<bool> CalendarManagerClient::updateEvent(ZelCore::Event event, std::vector<CalendarEventField> fields,
                                                         Platform::CalendarSpan span) const {
  // The manager takes the event by reference; the parameter lives in this coroutine's frame until
  // the awaited change ends.
  auto updating = CalendarManager::updateEvent(event, std::move(fields), span);
  co_return co_await std::move(updating);
}

Platform::Async<void> CalendarManagerClient::deleteSingleEvent(ZelCore::Event event) const {
  auto deleting = CalendarManager::deleteSingleEvent(std::move(event));
  co_await std::move(deleting);
}

}  // namespace Vorna
