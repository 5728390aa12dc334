#pragma once

// The executor's coroutine bodies, shared by its two source files. Private to the executor.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/Sources/Intelligence/OpenAI/OpenAIToolExecutor/OpenAIToolExecutor.hpp"
#include "platform/ChatCompletions/ChatCompletionsClient.hpp"
#include "platform/Log/LoggerFwd.hpp"

namespace Vorna {

struct OpenAIToolExecutor::Impl {
  static const Platform::Logger& logger();
  static Platform::ChatMessage plain(std::string role, std::string content);

  // Which session a run belongs to: the chat's reset count and the account's wipe count when it
  // started. Checked after every await; a run whose session went meanwhile stops.
  struct Ticket {
    std::uint64_t generation = 0;
    std::uint64_t account = 0;
    bool operator==(const Ticket&) const = default;
  };
  static Ticket ticket(const OpenAIToolExecutor* self, Platform::UUID chatID);
  static bool isCurrent(const OpenAIToolExecutor* self, Platform::UUID chatID, const Ticket& ticket);
  // Throws OpenAISessionResetError when the run's session went.
  static void requireCurrent(const OpenAIToolExecutor* self, Platform::UUID chatID, const Ticket& ticket);
  static void reset(OpenAIToolExecutor* self, Platform::UUID chatID);
  // Drops every session when the account's data was wiped since the executor last looked.
  static void followAccount(OpenAIToolExecutor* self);
  static std::string sortedKeys(const Platform::Json& arguments);
  static std::string currentMemory();
  static const OpenAIToolTable& toolTable(OpenAIToolExecutor* self);

  // Checks the address, reads the key, then writes the body and posts it.
  using WriteBody = std::function<std::string()>;
  static Platform::Async<Platform::ChatCompletionReply> send(OpenAIToolExecutor* self, WriteBody write);
  static Platform::Async<Platform::ChatCompletionReply> send(OpenAIToolExecutor* self,
                                                             Platform::ChatCompletionRequest request);
  // One round of the loop: the body of `messageCount` messages and `toolCount` tools that `write`
  // gives, the first choice of the answer.
  static Platform::Async<Platform::ChatCompletionResponse> postChatCompletion(OpenAIToolExecutor* self, WriteBody write,
                                                                             std::size_t messageCount,
                                                                             std::size_t toolCount);
  static Platform::Async<void> postOnMain(std::string name, Platform::Json payload);
  static Platform::Async<Platform::ChatMessage> runToolCall(OpenAIToolExecutor* self,
                                                            std::shared_ptr<const OpenAITool> tool,
                                                            Platform::ToolCall call);
  static Platform::Async<std::string> runToolLoop(OpenAIToolExecutor* self, std::vector<Platform::ChatMessage> messages,
                                                  std::optional<ToolNames> allowed, Platform::UUID chatID,
                                                  Ticket ticket);
  static Platform::Async<std::string> respond(OpenAIToolExecutor* self, Platform::UUID chatID, std::string text,
                                              std::optional<ToolNames> allowed);

  static Platform::Async<void> summarizeIfNeeded(OpenAIToolExecutor* self, Platform::UUID chatID);
  static Platform::Async<void> considerStaticMemoryExtraction(OpenAIToolExecutor* self, std::string text,
                                                              Platform::UUID chatID);
  static Platform::Async<void> extractStaticMemory(OpenAIToolExecutor* self, std::string text,
                                                   std::optional<std::pair<Platform::UUID, Ticket>> session = std::nullopt);
  static Platform::Async<void> saveMemory(std::string memory);
};

}  // namespace Vorna
