#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

class CalendarFetchCoordinator;

// The process's one coordinator; a fresh one in tests.
struct CalendarFetchCoordinatorKey {
  using Value = std::shared_ptr<CalendarFetchCoordinator>;
  static constexpr std::string_view name = "calendarFetchCoordinator";
  static Value liveValue();
  static Value testValue();
};

}  // namespace Vorna
