#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

class DelayedCompletions;

struct DelayedCompletionsKey {
  using Value = std::shared_ptr<DelayedCompletions>;
  static constexpr std::string_view name = "delayedCompletions";
  // The process's one instance.
  static Value liveValue();
  // A fresh instance per test base.
  static Value testValue();
};

}  // namespace Vorna
