/*
 * Builds the chat client as closures, each starting a coroutine over the tool executor. The
 * executor gives an answer whole; the streaming operations cut it into chunks and hand these to
 * the caller's callback through one shared pacing loop. Sending and streaming pass a failure on,
 * while the follow-up puts a fixed greeting in its place. The live client looks its executor up at
 * every call, `over` pins one, and the test value replays canned text through the same loop.
 */
#include "platform/Concurrency/Asio.hpp"

#include "app/Sources/Intelligence/AIChatClient.hpp"

#include <chrono>
#include <functional>
#include <exception>
#include <utility>

#include "app/Sources/Intelligence/AIPromptBuilder.hpp"
#include "app/Sources/Intelligence/FollowUpContext.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAIToolExecutor/OpenAIToolExecutor.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAIToolExecutor/OpenAIToolExecutorKey.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAIToolExecutor/TodayDateString.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/ExceptionDescription.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Concurrency/Clock.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {
namespace {

using namespace std::chrono_literals;

// Built at first use, so it does not depend on the order in which other static objects are set up.
const Platform::Logger& logger() {
  static const Platform::Logger instance("AIChat");
  return instance;
}

constexpr std::string_view followUpFallback = "Hope your day is going well.";

// Each chunk, then a pause. A cancellation ends the pauses: the rest comes at once, and nothing
// more is awaited (every await of a cancelled task fails).
Platform::Async<void> deliver(std::vector<std::string> chunks, AIChatClient::OnChunk onChunk, Platform::Duration gap) {
  // Read before the first chunk, so a task that is already cancelled hands everything over without
  // a single pause.
  bool cancelled = Platform::isCurrentTaskCancelled();
  // Looked up once per delivery, so all the pauses of one answer run on the same clock.
  const auto clock = Platform::Dependency<Platform::ContinuousClockKey>{}();
  for (auto& chunk : chunks) {
    onChunk(std::move(chunk));
    cancelled = cancelled || Platform::isCurrentTaskCancelled();
    // The flag stays set once a cancellation is seen. Going on with `continue` rather than leaving
    // the loop is what brings the tail of the answer to the caller.
    if (cancelled) continue;
    try {
      auto sleeping = clock->sleep(gap);
      co_await std::move(sleeping);
    } catch (...) {
      // A pause cut short by cancellation costs nothing, since its chunk was handed over before
      // it. Another error ends the delivery, and the chunks after it are not sent.
      if (!Platform::isCancellation(std::current_exception())) throw;
      cancelled = true;
    }
  }
}

}  // namespace

// For "a  b" (two spaces, size 4) the words are cut at 0..1 and 3..4, giving "a " and "b "; the
// empty stretch at 2 is skipped. Only the space character separates, so a line break stays inside
// its chunk and paragraphs survive.
std::vector<std::string> AIChatClient::splitIntoWordChunks(std::string_view answer) {
  std::vector<std::string> chunks;
  std::size_t start = 0;
  while (start <= answer.size()) {
    // The `min` turns "no more spaces" into the end of the text, so the last word is taken and
    // `start` moves past the size. With the raw `npos`, `end + 1` would wrap to 0 and the loop
    // would start over.
    const auto end = std::min(answer.find(' ', start), answer.size());
    if (end > start) {
      std::string word(answer.substr(start, end - start));
      word += ' ';
      chunks.push_back(std::move(word));
    }
    start = end + 1;
  }
  return chunks;
}

std::string AIChatClient::followUpPrompt(const FollowUpContext& context, std::string_view today,
                                         std::string_view timeZoneIdentifier) {
  // Used twice: as plain text at the head of the prompt and again inside the JSON envelope.
  const std::string guidance = AIPromptBuilder::notificationModePrompt(today, timeZoneIdentifier);
  std::string json;
  try {
    Platform::Json envelope = Platform::Json::object();
    envelope["guidance"] = guidance;
    envelope["context"] = context.toJson();
    // `dump` throws on bytes that are not UTF-8. The handlers below settle for a shorter JSON
    // part, so the prompt keeps its guidance and its output line either way.
    json = envelope.dump();
  } catch (const nlohmann::json::type_error& error) {
    // 316: a text that is not UTF-8 inside the context.
    json = error.id == 316 ? "{}" : "";
  } catch (const std::exception&) {
    json.clear();  // an envelope that cannot be written leaves the JSON part empty
  }
  return guidance + "\nContext JSON:\n" + json + "\nOutput:\n- Only the paragraph text, nothing else.";
}

namespace {

// The operations as coroutines of their own: their inputs live in their frames, not in a closure
// that could go before they end.
Platform::Async<std::string> sendOver(std::shared_ptr<OpenAIToolExecutor> executor, Platform::UUID chatID,
                                      std::string text) {
  try {
    auto responding = executor->respond(chatID, std::move(text));
    // Awaited inside the `try`, so a failure that comes while the answer is being made is logged
    // here too.
    co_return co_await std::move(responding);
  } catch (...) {
    const auto error = std::current_exception();
    // A cancellation is passed on like a failure but not logged, because it is a normal end of the
    // operation.
    if (!Platform::isCancellation(error)) logger().error("AI chat send failed: {}", Platform::priv(Platform::describeException(error)));
    throw;
  }
}

Platform::Async<void> streamOver(std::shared_ptr<OpenAIToolExecutor> executor, Platform::UUID chatID,
                                 std::string text, AIChatClient::OnChunk onChunk) {
  std::string answer;
  // The `try` covers the request and not the delivery: when the request fails, no chunk has gone
  // out yet, and an error during the pacing reaches the caller without this log line.
  try {
    auto responding = executor->respond(chatID, std::move(text));
    answer = co_await std::move(responding);
  } catch (...) {
    const auto error = std::current_exception();
    if (!Platform::isCancellation(error)) logger().error("AI chat stream failed: {}", Platform::priv(Platform::describeException(error)));
    throw;
  }
  // There is a pause after the last chunk too, so an answer of 100 words takes about two seconds.
  auto delivering = deliver(AIChatClient::splitIntoWordChunks(answer), std::move(onChunk), 20ms);
  co_await std::move(delivering);
}

Platform::Async<void> streamFollowUpOver(std::shared_ptr<OpenAIToolExecutor> executor, Platform::UUID chatID,
                                         FollowUpContext context, AIChatClient::OnChunk onChunk) {
  const std::string prompt =
      AIChatClient::followUpPrompt(context, todayDateString(), Platform::TimeZone::current().identifier());
  std::string answer;
  try {
    auto responding = executor->respond(chatID, prompt);
    answer = co_await std::move(responding);
  } catch (...) {
    // Cancellation lands here as well; `deliver` then sees the cancelled task and hands the
    // greeting over without pauses.
    answer = followUpFallback;  // a greeting rather than nothing; not logged
  }
  // Split by graphemes and not by bytes, so a character made of several bytes or code points
  // arrives in one piece.
  auto delivering = deliver(Platform::Text::graphemes(answer), std::move(onChunk), 10ms);
  co_await std::move(delivering);
}

Platform::Async<void> replay(std::vector<std::string> chunks, AIChatClient::OnChunk onChunk, Platform::Duration gap) {
  auto delivering = deliver(std::move(chunks), std::move(onChunk), gap);
  co_await std::move(delivering);
}

}  // namespace

namespace {

using ExecutorSource = std::function<std::shared_ptr<OpenAIToolExecutor>()>;

// A client whose operations ask `executor` for the executor at each call.
AIChatClient clientOver(ExecutorSource executor) {
  AIChatClient client;
  // The lookup happens in this plain lambda, when the call is made. The coroutine takes the shared
  // pointer by value, which keeps the executor alive until the operation ends.
  client.send = [executor](Platform::UUID chatID, std::string text) {
    return sendOver(executor(), chatID, std::move(text));
  };
  client.stream = [executor](Platform::UUID chatID, std::string text, AIChatClient::OnChunk onChunk) {
    return streamOver(executor(), chatID, std::move(text), std::move(onChunk));
  };
  client.streamFollowUp = [executor](Platform::UUID chatID, FollowUpContext context, AIChatClient::OnChunk onChunk) {
    return streamFollowUpOver(executor(), chatID, std::move(context), std::move(onChunk));
  };
  return client;
}

}  // namespace

AIChatClient AIChatClient::over(std::shared_ptr<OpenAIToolExecutor> executor) {
  // The closure owns a share of the executor, so it lives at least as long as this client or a
  // copy of it.
  return clientOver([executor = std::move(executor)] { return executor; });
}

// The process's one executor, taken from the dependency at each call: the chat restores, resets
// and reads summaries on that executor, so it must answer on the same one.
AIChatClientKey::Value AIChatClientKey::liveValue() {
  return clientOver([] { return Platform::Dependency<OpenAIToolExecutorKey>{}(); });
}

AIChatClientKey::Value AIChatClientKey::testValue() {
  AIChatClient client;
  client.send = [](Platform::UUID, std::string) -> Platform::Async<std::string> { co_return "Test response"; };
  client.stream = [](Platform::UUID, std::string, AIChatClient::OnChunk onChunk) {
    return replay({"Test ", "stream ", "response."}, std::move(onChunk), 10ms);
  };
  client.streamFollowUp = [](Platform::UUID, FollowUpContext, AIChatClient::OnChunk onChunk) {
    // 21 characters at 8 ms each, so about 170 ms on a real clock.
    return replay(Platform::Text::graphemes("Hello from follow-up."), std::move(onChunk), 8ms);
  };
  return client;
}

}  // namespace Vorna
