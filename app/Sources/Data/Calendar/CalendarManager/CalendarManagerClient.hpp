#pragma once

// The calendar manager's changes of one event as a service reached through `calendarManager`, so
// that the tests of a screen that saves and deletes events record what it asked for. The live
// value forwards to CalendarManager.

#include <memory>
#include <string_view>
#include <vector>

#include "app/Sources/Data/Calendar/CalendarManager/CalendarEventField.hpp"
#include "core/Sources/Models/Event.hpp"
#include "platform/CalendarStore/CalendarSpan.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

class CalendarManagerClient {
 public:
  virtual ~CalendarManagerClient() = default;
  // CalendarManager::updateEvent.
  [[nodiscard]] virtual Platform::Async<bool> updateEvent(ZelCore::Event event, std::vector<CalendarEventField> fields,
                                                          Platform::CalendarSpan span) const;
  // CalendarManager::deleteSingleEvent.
  [[nodiscard]] virtual Platform::Async<void> deleteSingleEvent(ZelCore::Event event) const;
};

struct CalendarManagerKey {
  using Value = std::shared_ptr<const CalendarManagerClient>;
  static constexpr std::string_view name = "calendarManager";
  // Holds no state: each value is the manager itself.
  static Value liveValue() { return std::make_shared<const CalendarManagerClient>(); }
  static Value testValue() { return liveValue(); }
};

}  // namespace Vorna
