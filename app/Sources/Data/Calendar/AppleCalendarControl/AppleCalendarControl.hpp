#pragma once

// The control of the user's local calendars (the vdir folders of platform/CalendarStore). In this
// form it only asks for access; fetching and showing events come with the calendar core, which
// replaces this class. Reached through the key `appleCalendarControl`; tests put a fake there.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/Base/Date.hpp"
#include "platform/Concurrency/Actor.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Concurrency/Executors.hpp"
#include "platform/Log/Logger.hpp"

namespace Platform {
class CalendarStore;
}

namespace Vorna {

class AppleCalendarControl : public Platform::Actor {
 public:
  // `usesCalendarFolder` false: a control that is never granted access and touches no folder (the
  // test value, so views under test do not create calendars).
  explicit AppleCalendarControl(bool usesCalendarFolder = true);
  virtual ~AppleCalendarControl();

  // Asks the calendar store for full access (creating the calendar folder when it has none) and
  // says whether it was granted; the outcome is logged. A failure of the request is thrown.
  [[nodiscard]] virtual Platform::Async<bool> requestAccess() const;
  // Starts a refresh of the events of the window around the dates unless it ran less than
  // `minimumInterval` seconds ago, and returns at once. No events are loaded in this form yet.
  virtual void refreshDisplayedEvents(std::vector<Platform::Date> dates, Platform::TaskPriority priority,
                                      double minimumInterval) const;

 private:
  bool usesCalendarFolder_;
  Platform::Logger logger_{"AppleCalendarControl"};
  mutable std::unique_ptr<Platform::CalendarStore> store_;  // made on the actor at the first request
};

struct AppleCalendarControlKey {
  using Value = std::shared_ptr<AppleCalendarControl>;
  static constexpr std::string_view name = "appleCalendarControl";
  static Value liveValue();
  static Value testValue();
};

}  // namespace Vorna
