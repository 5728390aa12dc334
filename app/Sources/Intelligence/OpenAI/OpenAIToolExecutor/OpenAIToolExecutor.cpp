/*
 * Runs a tool-using chat against a model service and keeps each conversation's transcript, summary
 * and reset count by chat id. An answer starts in respond, which assembles the context and hands
 * it to runToolLoop; that alternates model requests and tool runs until a plain answer or a limit
 * ends it, and only then does the exchange join the transcript. The public operations go through
 * onActor because they share these maps. A conversation can be reset while a coroutine is
 * suspended, so code takes a Ticket before waiting and compares it before acting on the result.
 */
#include "app/Sources/Intelligence/OpenAI/OpenAIToolExecutor/OpenAIToolExecutor.hpp"

#include <algorithm>
#include <chrono>

#include "app/Sources/Data/Models/AssistantServiceError.hpp"
#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Intelligence/AIChangeProposalKeys.hpp"
#include "app/Sources/Intelligence/AIPromptBuilder.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAIToolArguments.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAIToolTable.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAIToolExecutor/OpenAIToolExecutorErrors.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAIToolExecutor/OpenAIToolExecutorImpl.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAIToolExecutor/TodayDateString.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/ChatCompletions/ChatCompletionBody.hpp"
#include "platform/ChatCompletions/ChatCompletionsClient.hpp"
#include "platform/ChatCompletions/ChatCompletionsErrors.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/NotificationCenter.hpp"
#include "platform/Concurrency/Timeout.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

using Platform::ChatMessage;

const Platform::Logger& OpenAIToolExecutor::Impl::logger() {
  static const Platform::Logger instance("OpenAIToolExecutor");
  return instance;
}

// A message with a role and text alone; the tool name and call id that runToolCall fills in stay
// unset.
ChatMessage OpenAIToolExecutor::Impl::plain(std::string role, std::string content) {
  return {std::move(role), std::move(content), std::nullopt, std::nullopt, std::nullopt};
}

// Pairs the chat's reset count with the account generation. A chat that was never reset counts as
// 0 and is not added to the map. With account generation 3 its ticket is {0, 3}; after one reset a
// new ticket is {1, 3}, so the held one no longer matches.
OpenAIToolExecutor::Impl::Ticket OpenAIToolExecutor::Impl::ticket(const OpenAIToolExecutor* self, Platform::UUID chatID) {
  const auto found = self->generationByChatId_.find(chatID);
  return {found == self->generationByChatId_.end() ? 0 : found->second,
          Platform::Shared(AIChangeProposalKeys::assistantAccountGeneration).value()};
}

bool OpenAIToolExecutor::Impl::isCurrent(const OpenAIToolExecutor* self, Platform::UUID chatID, const Ticket& held) {
  return ticket(self, chatID) == held;
}

// For places where going on would act on behalf of a conversation that is gone. Code that can
// simply drop its result asks isCurrent instead.
void OpenAIToolExecutor::Impl::requireCurrent(const OpenAIToolExecutor* self, Platform::UUID chatID, const Ticket& held) {
  if (!isCurrent(self, chatID, held)) throw OpenAISessionResetError();
}

// Empties the conversation and advances its count, which makes the tickets held for it stale. The
// count must not be erased along with the rest: starting again from 0 could make an old ticket
// match. The recorded delete time is also left, because followDelete compares against it.
void OpenAIToolExecutor::Impl::reset(OpenAIToolExecutor* self, Platform::UUID chatID) {
  self->messagesByChatId_[chatID].clear();
  self->summaryByChatId_.erase(chatID);
  self->lastStaticExtractionByChatId_.erase(chatID);
  self->oneRunSessions_.erase(chatID);
  ++self->generationByChatId_[chatID];
}

// Does nothing until the shared account generation differs from the one last seen, then resets the
// chats known by a transcript or a summary. It has to run before a ticket is taken, or its own
// resets could make that ticket stale.
void OpenAIToolExecutor::Impl::followAccount(OpenAIToolExecutor* self) {
  const auto current = Platform::Shared(AIChangeProposalKeys::assistantAccountGeneration).value();
  if (current == self->accountGeneration_) return;
  self->accountGeneration_ = current;
  // The ids are collected first because reset can insert into the transcript map, for a chat known
  // only by its summary, and must not do so while that map is being walked.
  std::set<Platform::UUID> chats;
  for (const auto& [chatID, messages] : self->messagesByChatId_) chats.insert(chatID);
  for (const auto& [chatID, summary] : self->summaryByChatId_) chats.insert(chatID);
  for (const auto& chatID : chats) reset(self, chatID);
  // Delete times seen under the earlier account must not hold back a delete under this one.
  self->clearedAtByChatId_.clear();
}

// Joins argument names without their values, since the result is logged as public and posted in a
// notification. Arguments with "title" and "date" give "date, title".
std::string OpenAIToolExecutor::Impl::sortedKeys(const Platform::Json& arguments) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : arguments.items()) keys.push_back(key);
  std::ranges::sort(keys);
  std::string joined;
  for (const auto& key : keys) {
    if (!joined.empty()) joined += ", ";
    joined += key;
  }
  return joined;
}

std::string OpenAIToolExecutor::Impl::currentMemory() {
  return Platform::Shared<std::string>(SharedKeys::aiStaticUserMemory).value();
}

// The settings travel as a function, so each caller reads the values in force at the time of its
// request rather than those at start-up. The tools share the same client.
OpenAIToolExecutor::Environment OpenAIToolExecutor::Environment::live() {
  auto client = Platform::ChatCompletionsClient::shared();
  std::function<AssistantServiceSettings()> settings = [] { return AssistantServiceSettings::current(); };
  return {
      .client = client,
      .settings = settings,
      .makeTools = [client, settings] { return makeOpenAITools(client, settings); },
  };
}

OpenAIToolExecutor::OpenAIToolExecutor(Environment environment, ToolLoopConfig config)
    : environment_(std::move(environment)), config_(config) {}

// ---- the request

Platform::Async<Platform::ChatCompletionReply> OpenAIToolExecutor::Impl::send(OpenAIToolExecutor* self, WriteBody write) {
  // Settings are read afresh for each request. The address is tested before the key is read, so a
  // refused address ends the request without a keyring access.
  const AssistantServiceSettings settings = self->environment_.settings();
  if (!AssistantServiceSettings::isPermittedAddress(settings.assistantServiceURL)) {
    throw AssistantServiceError(AssistantServiceError::Case::insecureAddress);
  }
  std::string key = settings.serviceKey();  // on the actor: a synchronous keyring read
  std::string body = write();               // an encoding failure ends here, before anything is sent
  auto client = self->environment_.client;
  auto completing = client->completeWritten(AssistantServiceSettings::trimmed(settings.assistantServiceURL),
                                            std::move(key), std::move(body));
  co_return co_await std::move(completing);
}

// For callers whose messages are complete beforehand. The request moves into the closure because
// the body is written later, inside the other overload.
Platform::Async<Platform::ChatCompletionReply> OpenAIToolExecutor::Impl::send(OpenAIToolExecutor* self,
                                                                            Platform::ChatCompletionRequest request) {
  auto sending = send(self, [request = std::move(request)] { return request.body(); });
  co_return co_await std::move(sending);
}

// Sends one round and turns its outcome into what the loop expects: a refused status becomes an
// OpenAIServiceError with that status, a reply without choices becomes one with -2, and a decoding
// error is logged and passed on unchanged. The two counts serve the log line only.
Platform::Async<Platform::ChatCompletionResponse> OpenAIToolExecutor::Impl::postChatCompletion(OpenAIToolExecutor* self,
                                                                                              WriteBody write,
                                                                                              std::size_t messageCount,
                                                                                              std::size_t toolCount) {
  logger().debug("Posting AI chat completion request with model {}, {} messages, and {} tools",
                 Platform::pub(AssistantServiceSettings::assistantModel), messageCount, toolCount);
  Platform::ChatCompletionReply reply;
  try {
    auto sending = send(self, std::move(write));
    reply = co_await std::move(sending);
  } catch (const Platform::ChatCompletionsStatusError& error) {
    logger().error("AI chat completion request failed with HTTP status {}", error.status());
    throw OpenAIServiceError(error.status(), "OpenAI error");
  } catch (const Platform::ChatCompletionsDecodingError& error) {
    logger().debug("AI chat completion response returned HTTP status {} and {} bytes", error.status(),
                   error.bodyBytes());
    logger().error("Failed to decode AI chat completion response ({} bytes): {}", error.bodyBytes(),
                   Platform::priv(error.what()));
    throw;
  }
  logger().debug("AI chat completion response returned HTTP status {} and {} bytes", reply.status, reply.bodyBytes);
  if (reply.root.choices.empty()) throw OpenAIServiceError(-2, "No choices");
  co_return std::move(reply.root.choices.front());
}

// ---- the loop

const OpenAIToolTable& OpenAIToolExecutor::Impl::toolTable(OpenAIToolExecutor* self) {
  // Built on first use and kept, so later callers get the same tools.
  if (!self->tools_) self->tools_ = self->environment_.makeTools();
  return *self->tools_;
}

// Posts from the main actor and waits until that is done, which keeps the two notifications around
// a tool run in order. Name and payload move into the closure so that it owns them.
Platform::Async<void> OpenAIToolExecutor::Impl::postOnMain(std::string name, Platform::Json payload) {
  auto posting = Platform::MainActor::run([name = std::move(name), payload = std::move(payload)] {
    Platform::NotificationCenter::defaultCenter().post(name, payload);
  });
  co_await std::move(posting);
}

// Runs one tool and answers with a message in every case but cancellation. A failure becomes the
// text of that message, so the model can read it and try something else while the loop goes on.
Platform::Async<ChatMessage> OpenAIToolExecutor::Impl::runToolCall(OpenAIToolExecutor* self,
                                                                   std::shared_ptr<const OpenAITool> tool,
                                                                   Platform::ToolCall call) {
  const Platform::Json arguments = OpenAIToolArguments::object(call.function.arguments);
  const std::string keys = sortedKeys(arguments);
  logger().debug("Executing AI tool {} for call {} with keys {}", Platform::pub(tool->name()), Platform::priv(call.id),
                 Platform::pub(keys));
  auto willExecute =
      postOnMain("ai.tool.willExecute", {{"toolName", tool->name()}, {"label", tool->label()}, {"arguments", keys}});
  co_await std::move(willExecute);

  std::string content;
  try {
    // A negative limit counts as zero.
    const auto limit = std::chrono::duration_cast<Platform::Duration>(
        std::chrono::duration<double>(std::max(0.0, self->config_.perToolCallTimeoutSeconds)));
    auto clock = Platform::Dependency<Platform::ContinuousClockKey>{}();
    auto racing = Platform::withTimeout<std::string>(std::move(clock), limit, tool->call(arguments));
    try {
      content = co_await std::move(racing);
    } catch (const Platform::TimeoutError&) {
      // Translated inside the outer try, so the handler below writes this error's text into the
      // tool's answer like that of other failures.
      throw OpenAIToolTimeoutError{};
    }
    logger().debug("AI tool {} finished for call {} with result size {}", Platform::pub(tool->name()),
                   Platform::priv(call.id), Platform::Text::graphemeCount(content));
  } catch (const Platform::CancellationError&) {
    throw;
  } catch (const std::exception& error) {
    content = std::string("tool error: ") + error.what();
    logger().error("AI tool {} failed: {}", Platform::pub(call.function.name), Platform::priv(error.what()));
  }
  auto didFinish = postOnMain("ai.tool.didFinish", {{"toolName", tool->name()}});
  co_await std::move(didFinish);
  // The call id ties this answer to the request the model made.
  co_return ChatMessage{"tool", std::move(content), call.function.name, call.id, std::nullopt};
}

// Alternates requests and tool runs until the model replies without tool calls. The limits on
// rounds, time and tool runs end it with a fixed sentence as the answer, not with an exception.
// Errors from the request itself, and a conversation found to be gone, do leave as exceptions.
Platform::Async<std::string> OpenAIToolExecutor::Impl::runToolLoop(OpenAIToolExecutor* self,
                                                                   std::vector<ChatMessage> messages,
                                                                   std::optional<ToolNames> allowed,
                                                                   Platform::UUID chatID, Ticket held) {
  const ToolLoopConfig config = self->config_;
  const auto clock = Platform::Dependency<Platform::ContinuousClockKey>{}();
  const auto start = clock->now();
  const auto wall = std::chrono::duration_cast<Platform::Duration>(std::chrono::duration<double>(config.wallTimeoutSeconds));
  std::int64_t iterations = 0;
  std::int64_t toolCalls = 0;
  std::map<std::string, std::int64_t> identical;
  const OpenAIToolTable table = toolTable(self);  // a copy: the loop may outlive a later change
  std::vector<std::shared_ptr<const OpenAITool>> offered;
  for (const auto& [name, tool] : table) {
    // No allow list offers the whole table, while an empty one offers no tools at all.
    if (!allowed || allowed->contains(name)) offered.push_back(tool);
  }
  // The body is written once an answer, each message once as it joins: a round writes only the
  // messages the round before added.
  std::optional<Platform::ChatCompletionBody> body;
  // Counts the messages already in the body. If the first round writes five, and a reply with two
  // tool answers follows, the next round starts at index 5 and appends three. This relies on
  // messages only ever growing at the end.
  std::size_t written = 0;
  // Captures by reference, so the copies handed to each request work on the same body and count.
  // The loop waits for the request to finish, which keeps those variables alive.
  const auto write = [&]() -> std::string {
    if (!body) {
      Platform::ChatCompletionRequest request;
      request.model = std::string(AssistantServiceSettings::assistantModel);
      request.toolChoice = Platform::ChatCompletionRequest::ToolChoice::automatic;
      for (const auto& tool : offered) request.tools.push_back(tool->definition());
      body.emplace(request);
    }
    for (; written < messages.size(); ++written) body->append(messages[written]);
    return body->text();
  };
  for (;;) {
    // With a limit of 3, three requests go out and the fourth pass returns here.
    if (iterations >= config.maxIterations) {
      logger().notice("AI tool loop stopped after reaching {} iterations", config.maxIterations);
      co_return "The request took too long, please try refining it.";
    }
    // Tested between rounds only: a request or tool already running is not cut short by this
    // limit, though each tool has its own.
    if (clock->now() - start > wall) {
      logger().notice("AI tool loop stopped after hitting the wall timeout of {} seconds", config.wallTimeoutSeconds);
      co_return "I stopped due to a safety timeout. Here is my best effort based on what I have so far.";
    }
    ++iterations;
    logger().debug("AI tool loop iteration {} with {} messages and {} tool calls", iterations, messages.size(), toolCalls);

    auto posting = postChatCompletion(self, write, messages.size(), offered.size());
    const Platform::ChatCompletionResponse response = co_await std::move(posting);
    const ChatMessage& reply = response.message;
    // The conversation went while the request was out: no tool runs for it (a proposal would land
    // in the next conversation, or the next account's).
    if (reply.toolCalls && !reply.toolCalls->empty()) requireCurrent(self, chatID, held);
    // A plain answer is returned even if the conversation has gone meanwhile; respond then leaves
    // it out of the transcript.
    if (!reply.toolCalls || reply.toolCalls->empty()) {
      logger().debug("AI tool loop produced a final response with {} characters", Platform::Text::graphemeCount(reply.content));
      co_return reply.content;
    }
    // Reached when an earlier round used up the allowance and the model still asks for tools. A
    // limit hit partway through a batch is handled in the loop below, which gives the model one
    // more round to answer with what it has.
    if (toolCalls >= config.maxTotalToolCalls) {
      logger().notice("AI tool loop stopped after reaching {} tool calls", config.maxTotalToolCalls);
      co_return "I paused tool execution to prevent excessive calls. Please refine your request.";
    }
    // The reply has to stand before the tool messages that answer its calls.
    messages.push_back(reply);

    for (const auto& call : *reply.toolCalls) {
      // Every call id is answered, or the service refuses the next request.
      if (toolCalls >= config.maxTotalToolCalls) {
        messages.push_back({"tool", "safeguard: tool-call limit reached, call not run", call.function.name, call.id,
                            std::nullopt});
        continue;
      }
      // Compares the raw argument text, so the same arguments spaced differently count as another
      // call. The count runs across all rounds: with a limit of 2, the third identical call is
      // suppressed. Suppressed and unknown calls do not use up the total.
      const std::string key = call.function.name + "|" + call.function.arguments;
      const std::int64_t count = ++identical[key];
      if (count > config.maxIdenticalToolCalls) {
        logger().notice("Suppressed repeated AI tool call {} after {} attempts", Platform::pub(call.function.name), count);
        messages.push_back({"tool",
                            "safeguard: repeated identical tool call suppressed after " +
                                std::to_string(config.maxIdenticalToolCalls) + " attempts",
                            call.function.name, call.id, std::nullopt});
        continue;
      }
      // The model can name a tool it was not offered, so the allow list is checked again here and
      // not just when the tools are listed.
      const auto found = table.find(call.function.name);
      if (found == table.end() || (allowed && !allowed->contains(call.function.name))) {
        logger().error("AI tool call requested missing tool {}", Platform::pub(call.function.name));
        messages.push_back({"tool", "tool error: unknown tool " + call.function.name, call.function.name, call.id,
                            std::nullopt});
        continue;
      }
      // Repeated for each call, because the conversation may have been reset while the previous
      // tool in this batch was running.
      requireCurrent(self, chatID, held);
      auto running = runToolCall(self, found->second, call);
      ChatMessage answered = co_await std::move(running);
      // A tool that failed or timed out counts too, as runToolCall returns a message for it.
      ++toolCalls;
      messages.push_back(std::move(answered));
    }
  }
}

// Answers one user message. The context goes in a fixed order: summary, user memory, main prompt,
// safety limits, recent transcript, then the new text. The transcript changes only after the loop
// has returned, so a failed request leaves no half exchange behind.
Platform::Async<std::string> OpenAIToolExecutor::Impl::respond(OpenAIToolExecutor* self, Platform::UUID chatID,
                                                               std::string text, std::optional<ToolNames> allowed) {
  const std::string prompt =
      AIPromptBuilder::assistantSystemPrompt(todayDateString(), Platform::TimeZone::current().identifier());
  followAccount(self);
  // Creates the entry now, so followAccount can find and reset this chat before its first exchange
  // is stored.
  self->messagesByChatId_.try_emplace(chatID);
  // Taken before the first wait, so a reset during summarizing is noticed as well.
  const Ticket started = ticket(self, chatID);
  // Waited for first because it can store a new summary and drop old messages, both of which are
  // read below.
  if (!self->oneRunSessions_.contains(chatID)) {
    auto summarizing = summarizeIfNeeded(self, chatID);
    co_await std::move(summarizing);
  }

  std::vector<ChatMessage> messages;
  if (const auto found = self->summaryByChatId_.find(chatID); found != self->summaryByChatId_.end() && !found->second.empty()) {
    messages.push_back(plain("system", "Conversation summary so far (for context only):\n" + found->second));
  }
  if (const auto memory = Platform::Text::trimmingWhitespaceAndNewlines(currentMemory()); !memory.empty()) {
    messages.push_back(plain("system", "Durable user background and preferences (for context only):\n" +
                                           Platform::Text::prefixGraphemes(memory, 1200)));
  }
  messages.push_back(plain("system", prompt));
  const ToolLoopConfig& config = self->config_;
  messages.push_back(plain("system", Platform::localizedFormat("SAFETY_POLICY_INSTRUCTIONS(%lld, %lld, %lld)",
                                                               config.maxIterations, config.maxTotalToolCalls,
                                                               config.maxIdenticalToolCalls)));
  // The reference is used up before the next wait, after which the map may have changed. At most
  // 50 messages are sent: with 63 stored, the copy starts at index 13.
  const auto& transcript = self->messagesByChatId_[chatID];
  const std::size_t first = transcript.size() > 50 ? transcript.size() - 50 : 0;
  messages.insert(messages.end(), transcript.begin() + static_cast<std::ptrdiff_t>(first), transcript.end());
  messages.push_back(plain("user", text));
  logger().debug("Starting AI tool loop for chat {} with {} messages", Platform::priv(chatID.uuidString()),
                 messages.size());

  auto looping = runToolLoop(self, std::move(messages), std::move(allowed), chatID, started);
  std::string answer = co_await std::move(looping);
  // A conversation deleted while its answer was on its way: the exchange was deleted with it.
  if (!isCurrent(self, chatID, started)) co_return answer;
  // Looked up again, since the loop has suspended in between. Both messages are added without a
  // wait between them, so question and answer stay together.
  auto& after = self->messagesByChatId_[chatID];
  after.push_back(plain("user", std::move(text)));
  after.push_back(plain("assistant", answer));
  co_return answer;
}

// ---- the public operations

Platform::Async<std::string> OpenAIToolExecutor::respond(Platform::UUID chatID, std::string text,
                                                         std::optional<ToolNames> allowedTools) {
  return onActor(Impl::respond(this, chatID, std::move(text), std::move(allowedTools)));
}

Platform::Async<void> OpenAIToolExecutor::restoreSession(Platform::UUID chatID, std::vector<ChatMessage> messages,
                                                         std::optional<std::string> summary, SessionUse use,
                                                         std::optional<Platform::Date> clearedAt) {
  // Replaces whatever is held for the chat. The account check comes first; otherwise the next
  // respond could notice the account change and wipe the conversation just restored.
  return onActor([this, chatID, messages = std::move(messages), summary = std::move(summary), use, clearedAt]() mutable {
    Impl::followAccount(this);
    if (use == SessionUse::oneRun) {
      oneRunSessions_.insert(chatID);
    } else {
      oneRunSessions_.erase(chatID);
    }
    // Keeps the newest 80: of 95 messages the first 15 go.
    if (messages.size() > 80) messages.erase(messages.begin(), messages.end() - 80);
    messagesByChatId_[chatID] = std::move(messages);
    // The thread is the conversation: one without a summary (a delete took it, here or on another
    // computer) restores as one without.
    const auto trimmed = summary ? Platform::Text::trimmingWhitespaceAndNewlines(*summary) : std::string();
    if (trimmed.empty()) {
      summaryByChatId_.erase(chatID);
    } else {
      summaryByChatId_[chatID] = Platform::Text::prefixGraphemes(trimmed, 4000);
    }
    // Without a delete time the one already known stays.
    if (clearedAt) clearedAtByChatId_[chatID] = *clearedAt;
  });
}

Platform::Async<void> OpenAIToolExecutor::resetSession(Platform::UUID chatID) {
  return onActor([this, chatID] { Impl::reset(this, chatID); });
}

// Applies a delete once. With 10:00 recorded, another report of 10:00 or an earlier time is
// ignored, while 10:05 resets the chat. Without a time there is nothing to compare, so nothing
// happens.
Platform::Async<void> OpenAIToolExecutor::followDelete(Platform::UUID chatID, std::optional<Platform::Date> clearedAt) {
  return onActor([this, chatID, clearedAt] {
    if (!clearedAt) return;
    const auto known = clearedAtByChatId_.find(chatID);
    if (known != clearedAtByChatId_.end() && *clearedAt <= known->second) return;
    Impl::reset(this, chatID);
    // Recorded so that the same delete, reported again, does not remove messages added since.
    clearedAtByChatId_[chatID] = *clearedAt;
  });
}

Platform::Async<void> OpenAIToolExecutor::summarizeIfNeeded(Platform::UUID chatID) {
  return onActor(Impl::summarizeIfNeeded(this, chatID));
}

Platform::Async<void> OpenAIToolExecutor::considerStaticMemoryExtraction(std::string text, Platform::UUID chatID) {
  return onActor(Impl::considerStaticMemoryExtraction(this, std::move(text), chatID));
}

Platform::Async<std::optional<std::string>> OpenAIToolExecutor::summary(Platform::UUID chatID) {
  return onActor([this, chatID]() -> std::optional<std::string> {
    const auto found = summaryByChatId_.find(chatID);
    if (found == summaryByChatId_.end()) return std::nullopt;
    return found->second;
  });
}

// An unknown chat gives an empty list. Using find rather than indexing keeps a mere query from
// creating an entry.
Platform::Async<std::vector<ChatMessage>> OpenAIToolExecutor::transcript(Platform::UUID chatID) {
  return onActor([this, chatID] {
    const auto found = messagesByChatId_.find(chatID);
    return found == messagesByChatId_.end() ? std::vector<ChatMessage>{} : found->second;
  });
}

Platform::Async<std::optional<Platform::Date>> OpenAIToolExecutor::lastStaticExtraction(Platform::UUID chatID) {
  return onActor([this, chatID]() -> std::optional<Platform::Date> {
    const auto found = lastStaticExtractionByChatId_.find(chatID);
    if (found == lastStaticExtractionByChatId_.end()) return std::nullopt;
    return found->second;
  });
}

// The caller gets its own copy of the table, which is built here if no answer has needed it yet.
Platform::Async<OpenAIToolTable> OpenAIToolExecutor::tools() {
  return onActor([this] { return Impl::toolTable(this); });
}

}  // namespace Vorna
