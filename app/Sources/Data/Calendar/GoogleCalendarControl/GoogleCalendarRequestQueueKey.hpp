#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

class GoogleCalendarRequestQueue;

// The process's one queue; a fresh one in tests.
struct GoogleCalendarRequestQueueKey {
  using Value = std::shared_ptr<GoogleCalendarRequestQueue>;
  static constexpr std::string_view name = "googleCalendarRequestQueue";
  static Value liveValue();
  static Value testValue();
};

}  // namespace Vorna
