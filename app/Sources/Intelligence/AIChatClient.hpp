#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Base/UUID.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

class OpenAIToolExecutor;
struct FollowUpContext;

// How the chat talks to the assistant. The model answers whole; `stream` then paces the answer out
// word by word (20 ms apart) and `streamFollowUp` character by character (10 ms apart), so the
// screen shows it growing. A cancelled operation hands the rest over at once. `onChunk` may be
// called from any thread, in order, never after the operation returned.
struct AIChatClient {
  using OnChunk = std::function<void(std::string)>;

  std::function<Platform::Async<std::string>(Platform::UUID chatID, std::string text)> send;
  std::function<Platform::Async<void>(Platform::UUID chatID, std::string text, OnChunk onChunk)> stream;
  std::function<Platform::Async<void>(Platform::UUID chatID, FollowUpContext context, OnChunk onChunk)> streamFollowUp;

  // The words between single spaces, each with one space after it; runs of spaces give nothing.
  static std::vector<std::string> splitIntoWordChunks(std::string_view answer);
  // The follow-up's prompt: the guidance, the JSON of {guidance, context}, and the output line.
  static std::string followUpPrompt(const FollowUpContext& context, std::string_view today,
                                    std::string_view timeZoneIdentifier);

  // The three operations over one executor; the pauses sleep on the `continuousClock` in force.
  // `send` and `stream` log a failure and pass it on; `streamFollowUp` falls back to a greeting.
  static AIChatClient over(std::shared_ptr<OpenAIToolExecutor> executor);
};

// The dependency `aiChatClient`: live over the process's executor; the test value answers with
// canned text and never fails.
struct AIChatClientKey {
  using Value = AIChatClient;
  static constexpr std::string_view name = "aiChatClient";
  static Value liveValue();
  static Value testValue();
};

}  // namespace Vorna
