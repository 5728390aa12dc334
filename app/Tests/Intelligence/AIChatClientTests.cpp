/*
 * Tests the chat client from a canned server reply, through the tool executor, to the chunks
 * handed to the caller. A test clock drives the pauses between chunks, so pacing is measured
 * without real waiting. Plain answers arrive word by word and follow-ups character by character; a
 * failed answer is passed on as an error, while a failed follow-up becomes a greeting.
 */
#include "app/Tests/Intelligence/OpenAI/OpenAIToolExecutor/OpenAIExecutorTestSupport.hpp"

#include <gmock/gmock.h>

#include "app/Sources/Intelligence/AIChatClient.hpp"
#include "app/Sources/Intelligence/AIPromptBuilder.hpp"
#include "app/Sources/Intelligence/FollowUpContext.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAIToolExecutor/OpenAIToolExecutorErrors.hpp"
#include "platform/Concurrency/Task.hpp"
#include "platform/Log/LogRecorder.hpp"

namespace Vorna::Testing {
namespace {

using namespace std::chrono_literals;
using Chunks = std::vector<std::string>;

// Only the space character separates words, and runs of spaces collapse. Newlines and tabs stay
// inside their chunk, and the last word gets a trailing space even if the answer had none.
TEST(AIChatClientWords, cutsAtSpacesOnlyAndGivesEachWordOneSpace) {
  const struct {
    std::string answer;
    Chunks chunks;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"two  words", {"two ", "words "}},
      {"  word", {"word "}},
      {"line\nbreak", {"line\nbreak "}},
      {"tab\there ok ", {"tab\there ", "ok "}},
      {"I'm here to help with your tasks.", {"I'm ", "here ", "to ", "help ", "with ", "your ", "tasks. "}},
  };
  for (const auto& c : cases) EXPECT_EQ(AIChatClient::splitIntoWordChunks(c.answer), c.chunks) << c.answer;
}

TEST(AIChatClientFollowUp, thePromptCarriesTheGuidanceTwiceAndTheContextAsJson) {
  FollowUpContext context;
  context.recentChatSummary = "Planned the week";
  const auto guidance = AIPromptBuilder::notificationModePrompt("2026-12-18", "Europe/Berlin");
  const auto prompt = AIChatClient::followUpPrompt(context, "2026-12-18", "Europe/Berlin");
  // An assertion, because the offsets computed below hold only if the prompt starts exactly like
  // this.
  ASSERT_THAT(prompt, ::testing::StartsWith(guidance + "\nContext JSON:\n{\"guidance\":"));
  EXPECT_THAT(prompt, ::testing::EndsWith("}\nOutput:\n- Only the paragraph text, nothing else."));
  const auto jsonStart = guidance.size() + std::string_view("\nContext JSON:\n").size();
  // Searching from the end finds the closing Output section even if the guidance contains the same
  // marker earlier.
  const auto json = prompt.substr(jsonStart, prompt.rfind("\nOutput:") - jsonStart);
  const auto envelope = Platform::parseJson(json);
  EXPECT_EQ(envelope["guidance"], guidance);
  EXPECT_EQ(envelope["context"], context.toJson());

  // A context holding text that is not UTF-8 is sent as an empty object.
  context.recentChatSummary = std::string("bad \xFF byte");
  // The guidance inside the JSON is lost along with the context, but the copy that opens the
  // prompt remains, so the model still gets its instructions.
  EXPECT_EQ(AIChatClient::followUpPrompt(context, "2026-12-18", "UTC"),
            AIPromptBuilder::notificationModePrompt("2026-12-18", "UTC") +
                "\nContext JSON:\n{}\nOutput:\n- Only the paragraph text, nothing else.");
}

class AIChatClientTest : public OpenAIExecutorTest {
 protected:
  AIChatClient client = AIChatClient::over(makeExecutor());
  // Shared with the callback, which holds its own reference and so may outlive the call that
  // created it.
  std::shared_ptr<std::vector<std::string>> received = std::make_shared<std::vector<std::string>>();
  AIChatClient::OnChunk collect() {
    return [received = received](std::string chunk) { received->push_back(std::move(chunk)); };
  }
};

TEST_F(AIChatClientTest, streamPacesTheWholeAnswerOutWordByWord) {
  server.replyText("Plan  the\nday ");
  const auto start = clock->now();
  run(client.stream(chat, "Hi", collect()), 5ms);
  EXPECT_EQ(*received, (Chunks{"Plan ", "the\nday "}));
  // Two chunks with a 20 ms pause each make the 40 ms.
  EXPECT_EQ(clock->now() - start, 40ms);  // a pause after each chunk, the last one included
  EXPECT_EQ(server.completionBodies().at(0)["messages"].back()["content"], "Hi");
}

TEST_F(AIChatClientTest, sendAndStreamLogAFailureAndPassItOn) {
  Platform::LogRecorder logs;
  server.reply({.status = 401, .contentType = "application/json", .body = "{}"});
  const auto sent = failure<OpenAIServiceError>(client.send(chat, "Hi"));
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->code(), 401);
  server.reply({.status = 500, .contentType = "application/json", .body = "{}"});
  EXPECT_TRUE(failure<OpenAIServiceError>(client.stream(chat, "Hi", collect())));
  // The error comes before any chunk, so a caller never has to take back part of an answer.
  EXPECT_TRUE(received->empty());
  std::vector<std::string> lines;
  // Keeps the text before the first colon, so the check does not depend on how the error itself is
  // worded.
  for (const auto& entry : logs.entries("AIChat")) lines.push_back(entry.message.substr(0, entry.message.find(':')));
  EXPECT_EQ(lines, (std::vector<std::string>{"AI chat send failed", "AI chat stream failed"}));
}

TEST_F(AIChatClientTest, theFollowUpComesCharacterByCharacterAndFallsBackToAGreeting) {
  // The hand and its skin tone are two code points of four bytes each, and must arrive as one
  // chunk, as must CR and LF. Cutting by byte or code point would show broken or separate
  // characters.
  server.replyText("Hi \xF0\x9F\x91\x8B\xF0\x9F\x8F\xBD\r\nok");  // waving hand with a skin tone, CRLF
  run(client.streamFollowUp(chat, FollowUpContext{}, collect()), 5ms);
  EXPECT_EQ(*received, (Chunks{"H", "i", " ", "\xF0\x9F\x91\x8B\xF0\x9F\x8F\xBD", "\r\n", "o", "k"}));

  received->clear();
  server.reply({.status = 503, .contentType = "application/json", .body = "{}"});
  // Unlike stream, a follow-up does not pass the 503 on: the greeting takes its place and is paced
  // out the same way, one chunk for each of its 28 characters.
  run(client.streamFollowUp(chat, FollowUpContext{}, collect()), 5ms);
  std::string joined;
  for (const auto& chunk : *received) joined += chunk;
  EXPECT_EQ(joined, "Hope your day is going well.");
  EXPECT_EQ(received->size(), 28U);
}

TEST_F(AIChatClientTest, aCancelledStreamHandsOverTheRestAtOnceAndReturns) {
  server.replyText("one two three four");
  auto task = Platform::spawn(loop.executor(), client.stream(chat, "Hi", collect()));
  // The reply comes from the server's own thread, so an idle loop sleeps briefly in real time. The
  // test clock is not moved here, which leaves the stream waiting in the pause after its first
  // word.
  while (received->empty()) {
    if (loop.runUntilIdle() == 0) std::this_thread::sleep_for(1ms);
  }
  task.cancel();
  // The clock still stands, so the remaining three words can only arrive because cancelling ends
  // the pauses. The text is delivered in full, not cut off.
  loop.runUntilIdle();
  EXPECT_TRUE(task.isFinished());
  EXPECT_EQ(*received, (Chunks{"one ", "two ", "three ", "four "}));
}

TEST(AIChatClientTestValue, answersWithCannedText) {
  const auto client = AIChatClientKey::testValue();
  Platform::TestMainLoop loop;
  auto clock = std::make_shared<Platform::TestClock>();
  auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::test);
  values.set<Platform::ContinuousClockKey>(clock);
  // Puts the test clock in place for the rest of the test; the stream's pauses then pass in steps
  // of 10 ms.
  const Platform::DependencyScope scope(values);
  auto chunks = std::make_shared<Chunks>();
  Platform::Testing::runUntilEnded(
      loop, client.stream({}, "x", [chunks](std::string chunk) { chunks->push_back(std::move(chunk)); }),
      {.clock = clock.get(), .step = 10ms});
  // The canned chunks are fixed text: the last has no trailing space, unlike those from
  // splitIntoWordChunks.
  EXPECT_EQ(*chunks, (Chunks{"Test ", "stream ", "response."}));
}

}  // namespace
}  // namespace Vorna::Testing
