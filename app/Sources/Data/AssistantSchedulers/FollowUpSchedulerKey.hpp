#pragma once

#include <functional>
#include <string_view>

#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

// The dependency `aiNotificationScheduler`: the run that refreshes the event nudges and lets the
// assistant plan its follow-up notifications for today and tomorrow. The upkeep at app open calls
// it; the assistant's schedulers provide the live run, and tests a run of their own (the test value
// does nothing).
struct FollowUpSchedulerKey {
  using Value = std::function<Platform::Async<void>()>;
  static constexpr std::string_view name = "aiNotificationScheduler";
  static Value liveValue();
  static Value testValue();
};

}  // namespace Vorna
