#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"

#include "platform/CalendarStore/CalendarStore.hpp"
#include "platform/Concurrency/Asio.hpp"

namespace Vorna {

AppleCalendarControl::AppleCalendarControl(bool usesCalendarFolder) : usesCalendarFolder_(usesCalendarFolder) {}
AppleCalendarControl::~AppleCalendarControl() = default;

Platform::Async<bool> AppleCalendarControl::requestAccess() const {
  return onActor([this] {
    if (!usesCalendarFolder_) return false;
    if (!store_) {
      Platform::CalendarStore::Options options;
      options.watch = false;  // this form reads no events, so nothing needs to follow the folder
      store_ = std::make_unique<Platform::CalendarStore>(std::move(options), executor());
    }
    const bool granted = store_->requestFullAccessToEvents();
    logger_.info("Calendar access {}", granted ? "granted" : "denied");
    return granted;
  });
}

void AppleCalendarControl::refreshDisplayedEvents(std::vector<Platform::Date>, Platform::TaskPriority, double) const {}

AppleCalendarControlKey::Value AppleCalendarControlKey::liveValue() { return std::make_shared<AppleCalendarControl>(); }
AppleCalendarControlKey::Value AppleCalendarControlKey::testValue() {
  return std::make_shared<AppleCalendarControl>(false);
}

}  // namespace Vorna
