#pragma once

#include <functional>
#include <string_view>

#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

// The dependency `morningOverviewScheduler`: the run that keeps a morning overview pending for each
// weekday and has the next two written by the language model on this computer. The upkeep at app
// open calls it; the assistant's schedulers provide the live run, and tests a run of their own (the
// test value does nothing).
struct MorningOverviewSchedulerKey {
  using Value = std::function<Platform::Async<void>()>;
  static constexpr std::string_view name = "morningOverviewScheduler";
  static Value liveValue();
  static Value testValue();
};

}  // namespace Vorna
