#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

class CalendarHydrationCoordinator;

// The process's one coordinator; a fresh one in tests.
struct CalendarHydrationCoordinatorKey {
  using Value = std::shared_ptr<CalendarHydrationCoordinator>;
  static constexpr std::string_view name = "calendarHydrationCoordinator";
  static Value liveValue();
  static Value testValue();
};

}  // namespace Vorna
