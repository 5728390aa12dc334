#pragma once

#include <functional>
#include <string_view>

namespace Vorna {

// The dependency key "assistantReviewReset": forgets the assistant's pending change proposals,
// their claims and the chat's list of reviewed changes, which would otherwise write one account's
// tasks and events into the next one's workspace. The account teardown calls it; the assistant,
// which this layer does not include, defines its values.
struct AssistantReviewResetKey {
  using Value = std::function<void()>;
  static constexpr std::string_view name = "assistantReviewReset";
  static Value liveValue();
  static Value testValue();
};

}  // namespace Vorna
