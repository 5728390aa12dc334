#pragma once

#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/AssistantServiceSettings.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAITool.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAIToolExecutor/ToolLoopConfig.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/UUID.hpp"
#include "platform/ChatCompletions/ChatMessage.hpp"
#include "platform/ChatCompletions/ChatCompletionRoot.hpp"
#include "platform/Concurrency/Actor.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Platform {
class ChatCompletionsClient;
}

namespace Vorna {

// Answers the user's messages to the assistant. For one message in one chat it sends the chat's
// summary, the user's memory, the system prompt, the safety policy, the last 50 transcript
// messages and the message to the chat-completions service with the tool declarations, runs the
// tools the model asks for within the loop's limits, and returns the model's final text, which it
// adds with the message to the chat's in-memory transcript. Long transcripts are condensed into a
// summary, and durable facts about the user go into the static memory.
//
// An actor: re-entrant at every await (the summary, each request, each tool call, each hop to the
// main actor), so another answer or a reset may run meanwhile. Time is read from `continuousClock`,
// instants from `date`, ids from `uuid`, in force at each call. The service key is read before
// every request, on the actor (never on the GUI thread), and never kept or logged.
class OpenAIToolExecutor : public Platform::Actor {
 public:
  using ToolNames = std::set<std::string>;

  // What the executor talks to; the live one is the process's client, the stored settings and the
  // twelve tools.
  struct Environment {
    std::shared_ptr<Platform::ChatCompletionsClient> client;
    std::function<AssistantServiceSettings()> settings;
    std::function<OpenAIToolTable()> makeTools;

    static Environment live();
  };

  explicit OpenAIToolExecutor(Environment environment, ToolLoopConfig config = {});

  const ToolLoopConfig& config() const { return config_; }

  // The answer to `text` in the chat. `allowedTools` limits the tools offered (all by default);
  // a call to one outside it is answered as an unknown tool. Throws what the summary or a request
  // throws; the transcript is then unchanged.
  [[nodiscard]] Platform::Async<std::string> respond(Platform::UUID chatID, std::string text,
                                                     std::optional<ToolNames> allowedTools = std::nullopt);
  // What a session is for: the chat's conversation, or one background run's, reset when the run
  // ends. A one-run session is never condensed and no memory is drawn from it: its summary and
  // its facts would be rewritten with no one at the chat.
  enum class SessionUse { chat, oneRun };

  // Seeds a chat: its last 80 messages as the transcript, and a non-blank summary (its first 4000
  // characters) in place of the stored one; a blank or missing one leaves the chat without. The
  // thread's delete time, when given, is the one the session now follows.
  [[nodiscard]] Platform::Async<void> restoreSession(Platform::UUID chatID, std::vector<Platform::ChatMessage> messages,
                                                     std::optional<std::string> summary,
                                                     SessionUse use = SessionUse::chat,
                                                     std::optional<Platform::Date> clearedAt = std::nullopt);
  // An empty transcript, no summary and no extraction time for the chat. A run of the chat still
  // on its way drops what it made: its answer, its summary, its memory and its tools' proposals.
  [[nodiscard]] Platform::Async<void> resetSession(Platform::UUID chatID);
  // Resets the chat when its thread was deleted (on this computer or another) after the delete
  // the session last followed.
  [[nodiscard]] Platform::Async<void> followDelete(Platform::UUID chatID, std::optional<Platform::Date> clearedAt);

  // Condenses the chat's transcript when it holds a positive multiple of 25 messages.
  [[nodiscard]] Platform::Async<void> summarizeIfNeeded(Platform::UUID chatID);
  // Starts (and waits for) a memory extraction when the user's message states a personal fact,
  // at most once per 1800 s per chat. Never throws.
  [[nodiscard]] Platform::Async<void> considerStaticMemoryExtraction(std::string text, Platform::UUID chatID);

  // Reads of the per-chat state, for the chat and for tests.
  [[nodiscard]] Platform::Async<std::optional<std::string>> summary(Platform::UUID chatID);
  [[nodiscard]] Platform::Async<std::vector<Platform::ChatMessage>> transcript(Platform::UUID chatID);
  [[nodiscard]] Platform::Async<std::optional<Platform::Date>> lastStaticExtraction(Platform::UUID chatID);
  // The tool table, built on first use.
  [[nodiscard]] Platform::Async<OpenAIToolTable> tools();

  // Coroutine bodies; they run on the actor.
  struct Impl;

 private:
  friend struct Impl;

  Environment environment_;
  ToolLoopConfig config_;
  std::map<Platform::UUID, std::vector<Platform::ChatMessage>> messagesByChatId_;
  std::map<Platform::UUID, std::string> summaryByChatId_;
  std::map<Platform::UUID, Platform::Date> lastStaticExtractionByChatId_;
  std::set<Platform::UUID> oneRunSessions_;
  // Bumped by each reset of the chat, so a run can tell that its session went meanwhile.
  std::map<Platform::UUID, std::uint64_t> generationByChatId_;
  std::map<Platform::UUID, Platform::Date> clearedAtByChatId_;
  // The wipes of the account's data seen so far: after another, every session is the previous
  // user's and goes.
  std::uint64_t accountGeneration_ = 0;
  std::optional<OpenAIToolTable> tools_;
};

}  // namespace Vorna
