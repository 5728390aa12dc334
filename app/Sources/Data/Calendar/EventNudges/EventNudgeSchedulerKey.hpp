/*
 * Declares the key that yields the shared nudge scheduler; a forward declaration is enough for its
 * pointer.
 */
#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

class EventNudgeScheduler;

struct EventNudgeSchedulerKey {
  using Value = std::shared_ptr<const EventNudgeScheduler>;
  static constexpr std::string_view name = "eventNudgeScheduler";
  static Value liveValue();
  static Value testValue();
};

}  // namespace Vorna
