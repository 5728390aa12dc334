// The conversation summary and the static user memory.

#include <array>
#include <set>
#include <string_view>

#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Intelligence/AIPromptBuilder.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAIToolExecutor/OpenAIToolExecutorImpl.hpp"
#include "platform/Base/Text.hpp"
#include "platform/ChatCompletions/ChatCompletionsErrors.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Http/HttpError.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {
namespace {

constexpr std::size_t summaryPeriod = 25;
constexpr std::size_t summarisedWindow = 80;
constexpr std::size_t keptAfterSummary = 25;
constexpr double coolDownSeconds = 1800;
constexpr std::size_t memoryCap = 2000;

constexpr std::array<std::string_view, 28> triggerPhrases = {
    "i work",   "i'm a",      "i am a",     "my job",    "at work",       "my role",       "my company",
    "i live",   "i'm from",   "i am from",  "my city",   "my country",    "i like",        "i love",
    "i prefer", "favorite",   "favourite",  "weekday",   "weekend",       "every morning", "every evening",
    "routine",  "schedule",   "using ",     "i use ",    "tools",         "stack",         "framework"};

Platform::ChatCompletionRequest smallRequest(std::vector<Platform::ChatMessage> messages) {
  return {std::string(AssistantServiceSettings::smallModel), std::move(messages),
          Platform::ChatCompletionRequest::ToolChoice::none, {}};
}

// Spaces, tabs and the other space separators, but not line breaks.
std::string trimSpaces(std::string_view line) {
  return Platform::Text::trimmingWhitespace(line);
}

// The merged memory, or none when nothing is to be written.
std::optional<std::string> merged(const std::string& current, const std::string& facts) {
  const std::string trimmed = Platform::Text::trimmingWhitespaceAndNewlines(current);
  if (trimmed.empty()) return facts;
  if (Platform::Text::canonicallyEquivalent(trimmed, facts)) return std::nullopt;
  const std::string joined = trimmed + "\n" + facts;
  std::vector<std::string> lines;
  std::set<std::string> seen;  // by canonical form, so equivalent spellings count once
  std::size_t start = 0;
  while (start <= joined.size()) {
    const auto end = std::min(joined.find('\n', start), joined.size());
    const std::string line = trimSpaces(std::string_view(joined).substr(start, end - start));
    if (!line.empty() && seen.insert(Platform::Text::normalizedNFC(line)).second) lines.push_back(line);
    start = end + 1;
  }
  std::string result;
  for (const auto& line : lines) {
    if (!result.empty()) result += '\n';
    result += line;
  }
  return Platform::Text::prefixGraphemes(result, memoryCap);
}

}  // namespace

Platform::Async<void> OpenAIToolExecutor::Impl::saveMemory(std::string memory) {
  const auto firestore = Platform::Dependency<FirestoreClientKey>{}();
  if (!firestore || !firestore->aiMemoryClient) co_return;
  try {
    auto saving = firestore->aiMemoryClient->saveMemory(std::move(memory));
    co_await std::move(saving);
  } catch (const Platform::CancellationError&) {
    throw;
  } catch (const std::exception&) {
    // the local memory keeps the text; the cloud copy catches up with a later save
  }
}

Platform::Async<void> OpenAIToolExecutor::Impl::summarizeIfNeeded(OpenAIToolExecutor* self, Platform::UUID chatID) {
  const std::vector<Platform::ChatMessage> read = self->messagesByChatId_[chatID];
  const std::size_t n = read.size();
  if (n < summaryPeriod || n % summaryPeriod != 0) co_return;
  const Ticket started = ticket(self, chatID);

  std::string transcript;
  std::string userLines;
  for (std::size_t index = n > summarisedWindow ? n - summarisedWindow : 0; index < n; ++index) {
    const bool fromUser = read[index].role == "user";
    const std::string line = (fromUser ? "User: " : "Assistant: ") + read[index].content + "\n";
    transcript += line;
    if (fromUser) userLines += line;
  }
  const auto previousFound = self->summaryByChatId_.find(chatID);
  const std::string previous = previousFound == self->summaryByChatId_.end() ? std::string() : previousFound->second;

  std::vector<Platform::ChatMessage> messages{plain("system", AIPromptBuilder::summarizeInstructions())};
  if (!previous.empty()) messages.push_back(plain("user", "Previous summary:\n" + previous));
  messages.push_back(plain("user", "Recent transcript:\n" + transcript));
  logger().debug("Summarizing AI chat with {} messages and transcript length {}", n, Platform::Text::graphemeCount(transcript));

  Platform::ChatCompletionReply reply;
  try {
    auto sending = send(self, smallRequest(std::move(messages)));
    reply = co_await std::move(sending);
  } catch (const Platform::ChatCompletionsStatusError& error) {
    logger().error("AI summarization request failed with HTTP status {}", error.status());
    co_return;
  } catch (const Platform::ChatCompletionsDecodingError&) {
    co_return;
  }
  // The conversation was deleted meanwhile: the summary is of deleted lines, and so would be the
  // memory drawn from them.
  if (!isCurrent(self, chatID, started)) co_return;
  if (reply.root.choices.empty()) co_return;
  const std::string summary = reply.root.choices.front().message.content;
  // A blank answer is no answer: keeping it would replace a good summary and cut the transcript.
  if (Platform::Text::trimmingWhitespaceAndNewlines(summary).empty()) co_return;
  logger().debug("AI summarization completed with {} characters", Platform::Text::graphemeCount(summary));
  self->summaryByChatId_[chatID] = summary;

  // Drop only the oldest of the messages that were summarised, so messages added meanwhile stay; a
  // transcript reset or replaced meanwhile is left alone.
  auto& now = self->messagesByChatId_[chatID];
  const std::size_t drop = n - keptAfterSummary;
  if (drop > 0 && now.size() >= drop && std::equal(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(drop), read.begin())) {
    now.erase(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(drop));
  }

  // Only what the user wrote: text the model echoed from a page never becomes a durable fact.
  if (!userLines.empty()) {
    auto extracting = extractStaticMemory(self, std::move(userLines), std::pair{chatID, started});
    co_await std::move(extracting);
  }
  if (!isCurrent(self, chatID, started)) co_return;
  const std::string memory = Platform::Text::trimmingWhitespaceAndNewlines(currentMemory());
  if (!memory.empty()) {
    auto saving = saveMemory(memory);
    co_await std::move(saving);
  }
}

Platform::Async<void> OpenAIToolExecutor::Impl::considerStaticMemoryExtraction(OpenAIToolExecutor* self,
                                                                               std::string text,
                                                                               Platform::UUID chatID) {
  const std::string trimmed = Platform::Text::trimmingWhitespaceAndNewlines(text);
  if (trimmed.empty()) co_return;
  const std::string lower = Platform::Text::lowercased(trimmed);
  const bool matches = std::ranges::any_of(triggerPhrases, [&](std::string_view phrase) {
    return lower.find(phrase) != std::string::npos;
  });
  if (!matches) co_return;
  const Platform::Date now = Platform::Dependency<Platform::DateKey>{}()();
  if (const auto last = self->lastStaticExtractionByChatId_.find(chatID); last != self->lastStaticExtractionByChatId_.end()) {
    const double elapsed = now.timeIntervalSinceReferenceDate() - last->second.timeIntervalSinceReferenceDate();
    if (elapsed < coolDownSeconds) co_return;
  }
  self->lastStaticExtractionByChatId_[chatID] = now;  // before the request: a failure also cools down
  auto extracting = extractStaticMemory(self, "User: " + trimmed, std::pair{chatID, ticket(self, chatID)});
  co_await std::move(extracting);
}

Platform::Async<void> OpenAIToolExecutor::Impl::extractStaticMemory(
    OpenAIToolExecutor* self, std::string text, std::optional<std::pair<Platform::UUID, Ticket>> session) {
  std::vector<Platform::ChatMessage> messages{plain("system", AIPromptBuilder::staticUserMemoryInstructions()),
                                              plain("user", std::move(text))};
  Platform::ChatCompletionReply reply;
  try {
    auto sending = send(self, smallRequest(std::move(messages)));
    reply = co_await std::move(sending);
  } catch (const Platform::CancellationError&) {
    throw;
  } catch (const Platform::HttpError& error) {
    logger().error("Static AI memory extraction failed: {}", Platform::priv(error.what()));
    co_return;
  } catch (const std::exception&) {
    co_return;  // no key, a refused address, a refused or unreadable answer: silently nothing
  }
  // Facts from a message whose conversation was deleted meanwhile are not kept.
  if (session && !isCurrent(self, session->first, session->second)) co_return;
  if (reply.root.choices.empty()) co_return;
  const std::string facts = Platform::Text::trimmingWhitespaceAndNewlines(reply.root.choices.front().message.content);
  if (facts.empty()) co_return;
  // Read, merge and write in one turn of the key's lock, so a concurrent writer's change is merged
  // rather than overwritten by a stale copy.
  const auto written = Platform::Shared<std::string>(SharedKeys::aiStaticUserMemory)
                           .withLock([&facts](std::string& memory) -> std::optional<std::string> {
                             auto next = merged(memory, facts);
                             if (next) memory = *next;
                             return next;
                           });
  if (!written) co_return;
  auto saving = saveMemory(*written);
  co_await std::move(saving);
}

}  // namespace Vorna
