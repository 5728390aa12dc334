/*
 * Follows a question through the executor's tool loop against the fake service: the request is
 * built, the reply's tool calls are run or refused, their results go back in the next request, and
 * a final text or a safeguard ends the exchange. Replies are queued or computed by a responder
 * before respond is called, and the recorded bodies show what was sent. Time passes on the test
 * clock only when run() is given a step, so the time limits are reached without real waiting. The
 * later tests cover failures, overlapping answers for one chat, and what reaches the log.
 */
#include "app/Tests/Intelligence/OpenAI/OpenAIToolExecutor/OpenAIExecutorTestSupport.hpp"

#include <gmock/gmock.h>

#include "app/Sources/Data/Models/AssistantServiceError.hpp"
#include "app/Sources/Data/Models/KeychainHelper.hpp"
#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAIToolExecutor/OpenAIToolExecutorErrors.hpp"
#include "platform/ChatCompletions/ChatCompletionsErrors.hpp"
#include "platform/Concurrency/NotificationCenter.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/LogRecorder.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna::Testing {
namespace {

using namespace std::chrono_literals;
using Call = Platform::ChatCompletionsTestServer::Call;
using Platform::Json;

// Keeps the order of the messages, so the result at an index belongs to the call at that index in
// the reply before.
std::vector<Json> toolMessages(const Json& body) {
  std::vector<Json> tools;
  for (const auto& message : body["messages"]) {
    if (message["role"] == "tool") tools.push_back(message);
  }
  return tools;
}

class OpenAIToolLoopTest : public OpenAIExecutorTest {
 protected:
  // Counts runs of echoTool only; the other tools leave it alone.
  std::atomic<int> runs{0};
  // The tools capture the fixture, so an executor that holds them must not be used after the
  // fixture is gone.
  OpenAIToolTable table() {
    return {{"echoTool", std::make_shared<ScriptedTool>("echoTool",
                                                        [this](Json arguments) {
                                                          ++runs;
                                                          return echo(std::move(arguments));
                                                        })},
            {"failingTool", std::make_shared<ScriptedTool>("failingTool",
                                                           [](Json) -> Platform::Async<std::string> {
                                                             throw std::runtime_error("Project not found");
                                                             // Never reached, but it makes the lambda a
                                                             // coroutine, so the exception comes out when the
                                                             // call is awaited and not when it is made.
                                                             co_return "";
                                                           })},
            {"slowTool", std::make_shared<ScriptedTool>("slowTool", [this](Json) -> Platform::Async<std::string> {
               // Longer than the executor lets a tool run, so "late" should never appear as a
               // result.
               auto sleeping = clock->sleep(20s);
               co_await std::move(sleeping);
               co_return "late";
             })},
            {"tenSecondTool", std::make_shared<ScriptedTool>("tenSecondTool", [this](Json) -> Platform::Async<std::string> {
               // Short enough to finish, so a chain of these uses up the time of the whole
               // exchange and not that of a single tool.
               auto sleeping = clock->sleep(10s);
               co_await std::move(sleeping);
               co_return "ok";
             })}};
  }
};

TEST_F(OpenAIToolLoopTest, TheRequestCarriesSummaryMemoryPromptPolicyTheLast50MessagesAndTheText) {
  const auto executor = makeExecutor(table());
  run(executor->restoreSession(chat, conversation(60), std::string("  earlier summary \n")));
  // Longer than what a request carries: only the first 1200 characters are sent.
  Platform::Shared<std::string>(SharedKeys::aiStaticUserMemory).set(std::string(2000, 'x'));
  server.replyText("Sure.");
  EXPECT_EQ(run(executor->respond(chat, "What now?")), "Sure.");

  const auto body = server.completionBodies().at(0);
  EXPECT_EQ(body["model"], "gpt-4.1-mini");
  EXPECT_EQ(body["tool_choice"], "auto");
  EXPECT_EQ(body["tools"].size(), 4U);
  const auto& messages = body["messages"];
  // Four system messages, then the newest 50 of the 60 restored (m10 to m59), then the question at
  // index 54.
  ASSERT_EQ(messages.size(), 4U + 50U + 1U);
  EXPECT_EQ(messages[0]["content"], "Conversation summary so far (for context only):\nearlier summary");
  EXPECT_EQ(messages[1]["content"], "Durable user background and preferences (for context only):\n" + std::string(1200, 'x'));
  EXPECT_THAT(messages[2]["content"].get<std::string>(), ::testing::StartsWith("You are Vorna - the in‑app assistant"));
  EXPECT_THAT(messages[2]["content"].get<std::string>(), ::testing::HasSubstr("- today: 2023-11-"));
  EXPECT_THAT(messages[3]["content"].get<std::string>(), ::testing::HasSubstr("at most 8 requests and 16 tool calls"));
  EXPECT_EQ(messages[4], (Json{{"role", "user"}, {"content", "m10"}}));
  EXPECT_EQ(messages[54], (Json{{"role", "user"}, {"content", "What now?"}}));
  for (int index : {0, 1, 2, 3}) EXPECT_EQ(messages[index]["role"], "system");

  const auto transcript = run(executor->transcript(chat));
  // The 50-message window limits only the request. The transcript keeps all 60 and gains the
  // question and its answer.
  ASSERT_EQ(transcript.size(), 62U);
  EXPECT_EQ(transcript[60].content, "What now?");
  EXPECT_EQ(transcript[61].role, "assistant");
  EXPECT_EQ(transcript[61].content, "Sure.");
}

TEST_F(OpenAIToolLoopTest, ANewChatWithABlankMemorySendsThePromptFirst) {
  const auto executor = makeExecutor();
  Platform::Shared<std::string>(SharedKeys::aiStaticUserMemory).set(" \n\t ");
  server.replyText("");
  EXPECT_EQ(run(executor->respond(chat, "hi")), "");
  const auto body = server.completionBodies().at(0);
  // Prompt, policy and question. Without a summary, and with a memory of white space only, those
  // two context messages are left out rather than sent blank.
  EXPECT_EQ(body["messages"].size(), 3U);
  EXPECT_EQ(body["tools"], Json::array());
  EXPECT_EQ(run(executor->transcript(chat)).size(), 2U);
}

TEST_F(OpenAIToolLoopTest, RestoringKeepsTheLast80AndANonBlankSummaryAndResetClearsTheChat) {
  const auto executor = makeExecutor();
  run(executor->restoreSession(chat, conversation(90), std::string(5000, 's')));
  // 90 - 80 = 10, so m10 is the oldest message left. The summary is cut as well, from 5000
  // characters to 4000.
  EXPECT_EQ(run(executor->transcript(chat)).front().content, "m10");
  EXPECT_EQ(run(executor->summary(chat))->size(), 4000U);
  run(executor->restoreSession(chat, conversation(3), std::string(" \n ")));
  EXPECT_EQ(run(executor->transcript(chat)).size(), 3U);
  EXPECT_EQ(run(executor->summary(chat)), std::nullopt);  // the thread restored has no summary: neither has the chat
  run(executor->resetSession(chat));
  EXPECT_TRUE(run(executor->transcript(chat)).empty());
  EXPECT_EQ(run(executor->summary(chat)), std::nullopt);
  EXPECT_EQ(run(executor->lastStaticExtraction(chat)), std::nullopt);
}

TEST_F(OpenAIToolLoopTest, AModelThatAlwaysAsksForToolsGetsEightRequests) {
  const auto executor = makeExecutor(table());
  int round = 0;
  server.setResponder([&round](const Json&, const Platform::RecordedRequest&) {
    // New arguments each round keep the rule against repeated identical calls out of this test.
    ++round;
    return Platform::TestResponse::json(Platform::ChatCompletionsTestServer::callsBody(
        {{"a" + std::to_string(round), "echoTool", R"({"n":)" + std::to_string(round) + "}"},
         {"b" + std::to_string(round), "echoTool", R"({"m":)" + std::to_string(round) + "}"}}));
  });
  EXPECT_EQ(run(executor->respond(chat, "loop")), "The request took too long, please try refining it.");
  EXPECT_EQ(server.completionCount(), 8U);
  // Eight rounds of two calls use the 16 allowed calls exactly, so it is the request limit that
  // ends the loop. The calls of the eighth reply still run.
  EXPECT_EQ(runs.load(), 16);
  // The closing text is stored as the assistant's answer, like any other.
  EXPECT_EQ(run(executor->transcript(chat)).back().content, "The request took too long, please try refining it.");
}

TEST_F(OpenAIToolLoopTest, TwentyCallsInOneReplyRunSixteenAndAnswerEveryIdThenTheNextAskPauses) {
  const auto executor = makeExecutor(table());
  std::vector<Call> calls;
  // Each call has its own arguments, so only the call limit can stop one.
  for (int index = 0; index < 20; ++index) calls.push_back({"c" + std::to_string(index), "echoTool", R"({"i":)" + std::to_string(index) + "}"});
  server.replyCalls(calls);
  // With all 16 calls used, a further request for a tool ends the exchange, and the text sent
  // along with it is not used.
  server.replyCalls({{"d", "echoTool", "{}"}}, "ignored text");
  EXPECT_EQ(run(executor->respond(chat, "many")), "I paused tool execution to prevent excessive calls. Please refine your request.");
  EXPECT_EQ(runs.load(), 16);
  const auto tools = toolMessages(server.completionBodies().at(1));
  // The four calls over the limit are answered too: the chat completions protocol expects a tool
  // message for every call id before the conversation goes on.
  ASSERT_EQ(tools.size(), 20U);
  EXPECT_EQ(tools[0]["content"], R"({"i":0})");
  EXPECT_EQ(tools[15]["tool_call_id"], "c15");
  EXPECT_EQ(tools[16]["content"], "safeguard: tool-call limit reached, call not run");
  EXPECT_EQ(tools[19]["tool_call_id"], "c19");
}

TEST_F(OpenAIToolLoopTest, EachCallIsAnsweredByItsOwnRuleAndOnlyRunCallsCountOrNotify) {
  // Declared before the observations, which write to them by reference, so they are destroyed
  // after them.
  std::vector<Json> started;
  std::vector<Json> finished;
  auto willObservation = Platform::NotificationCenter::defaultCenter().observe(
      "ai.tool.willExecute", [&](const Platform::Signal& signal) { started.push_back(signal.payload); });
  auto didObservation = Platform::NotificationCenter::defaultCenter().observe(
      "ai.tool.didFinish", [&](const Platform::Signal& signal) { finished.push_back(signal.payload); });
  // Calls 1 to 3 are identical. Call 4 differs by one space, and as the raw text is compared it
  // counts as a new call. Call 5 differs from a known tool by a capital only.
  server.replyCalls({{"1", "echoTool", R"({"b":1,"a":2})"},
                     {"2", "echoTool", R"({"b":1,"a":2})"},
                     {"3", "echoTool", R"({"b":1,"a":2})"},
                     {"4", "echoTool", R"({"b": 1,"a":2})"},
                     {"5", "EchoTool", "{}"},
                     {"6", "failingTool", "{}"},
                     {"7", "echoTool", "not json"},
                     {"8", "echoTool", "[1,2]"},
                     {"9", "slowTool", "{}"},
                     {"10", "hiddenTool", "{}"}});
  server.replyText("done");
  OpenAIToolTable tools = table();
  // In the table but not among the names allowed below, so it is neither offered nor run, and the
  // answer is the same as for a tool that does not exist.
  tools.emplace("hiddenTool", std::make_shared<ScriptedTool>("hiddenTool", echo));
  const auto limited = makeExecutor(tools);
  // The 1 s step moves the clock while slowTool sleeps; without it the tool's limit would never be
  // reached.
  EXPECT_EQ(run(limited->respond(chat, "go", OpenAIToolExecutor::ToolNames{"echoTool", "failingTool", "slowTool"}), 1s),
            "done");
  EXPECT_EQ(server.completionBodies().at(0)["tools"].size(), 3U);  // only the allowed ones are offered

  const auto answers = toolMessages(server.completionBodies().at(1));
  ASSERT_EQ(answers.size(), 10U);
  // Calls 7 and 8 show "{}" because arguments that are not a JSON object are replaced by an empty
  // one, and the tool still runs.
  const std::vector<std::string> expected = {
      R"({"b":1,"a":2})",
      R"({"b":1,"a":2})",
      "safeguard: repeated identical tool call suppressed after 2 attempts",
      R"({"b":1,"a":2})",
      "tool error: unknown tool EchoTool",
      "tool error: Project not found",
      "{}",
      "{}",
      "tool error: The tool took too long and was stopped.",
      "tool error: unknown tool hiddenTool",
  };
  for (std::size_t index = 0; index < answers.size(); ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(answers[index]["content"], expected[index]);
    EXPECT_EQ(answers[index]["tool_call_id"], std::to_string(index + 1));
    EXPECT_FALSE(answers[index].contains("tool_calls"));
  }
  EXPECT_EQ(answers[4]["name"], "EchoTool");
  // Run calls: 1, 2, 4, 6, 7, 8, 9.
  ASSERT_EQ(started.size(), 7U);
  // A call that throws or is stopped still reports its end, so started and finished stay paired.
  EXPECT_EQ(finished.size(), 7U);
  // Only the argument names are announced, not their values.
  EXPECT_EQ(started[0], (Json{{"toolName", "echoTool"}, {"label", "Working…"}, {"arguments", "a, b"}}));
  // Index 4 is call 7, as calls 3 and 5 never started; its replaced arguments have no names to
  // list.
  EXPECT_EQ(started[4]["arguments"], "");
  EXPECT_EQ(finished[6], (Json{{"toolName", "slowTool"}}));
  // Stopping slowTool also cancels its sleep, so nothing is left waiting on the clock.
  EXPECT_EQ(clock->pendingSleeps(), 0U);
}

TEST_F(OpenAIToolLoopTest, NoRequestStartsOnceTheWallTimeHasPassed) {
  const auto executor = makeExecutor(table());
  int round = 0;
  // The round number is the argument, so the four calls differ and none is suppressed as a repeat.
  server.setResponder([&round](const Json&, const Platform::RecordedRequest&) {
    ++round;
    return Platform::TestResponse::json(
        Platform::ChatCompletionsTestServer::callsBody({{"t" + std::to_string(round), "tenSecondTool", std::to_string(round)}}));
  });
  EXPECT_EQ(run(executor->respond(chat, "slow"), 1s),
            "I stopped due to a safety timeout. Here is my best effort based on what I have so far.");
  EXPECT_EQ(server.completionCount(), 4U);  // 0 s, 10 s, 20 s, 30 s; at 40 s none
}

TEST_F(OpenAIToolLoopTest, ARequestErrorInTheSecondRoundLeavesTheTranscriptAndToolEffects) {
  const auto executor = makeExecutor(table());
  run(executor->restoreSession(chat, conversation(2), std::nullopt));
  server.replyCalls({{"1", "echoTool", "{}"}});
  server.reply(Platform::TestResponse::json(R"({"error":{"message":"boom"}})", 500));
  const auto error = failure<OpenAIServiceError>(executor->respond(chat, "x"));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), 500);
  // The service's own text, "boom", does not reach the caller; the status does, as the code.
  EXPECT_STREQ(error->what(), "OpenAI error");
  EXPECT_EQ(runs.load(), 1);
  // Nothing of the failed exchange is stored, not even the question, although the tool has already
  // run and is not undone.
  EXPECT_EQ(run(executor->transcript(chat)), conversation(2));

  server.reply(Platform::TestResponse::json(R"({"choices":[]})"));
  // A well-formed reply without choices has its own code, -2, while choices of the wrong type
  // surface as the client's decoding error.
  EXPECT_EQ(failure<OpenAIServiceError>(executor->respond(chat, "x"))->code(), -2);
  server.reply(Platform::TestResponse::json(R"({"choices":"no"})"));
  EXPECT_TRUE(failure<Platform::ChatCompletionsDecodingError>(executor->respond(chat, "x")));
}

TEST_F(OpenAIToolLoopTest, NoKeyALockedKeyringOrARefusedAddressFailBeforeAnyTraffic) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    // Empty when the address is expected to be refused rather than the keyring.
    std::optional<KeychainHelper::KeychainError::Case> keychain;
  };
  // The cases build on each other: the key removed first stays removed. The second case therefore
  // also shows that a locked keyring is reported as locked and not as a missing key.
  const Case cases[] = {
      {"no key", [this] { keychain->remove("openAiKey"); }, KeychainHelper::KeychainError::Case::noApiKey},
      {"locked", [this] { keychain->setState(Platform::InMemoryKeychain::State::locked); }, KeychainHelper::KeychainError::Case::locked},
      {"refused address", [this] {
         // If the keyring were asked first, this state would raise a keyring error; the expected
         // address error shows that the address is checked before it.
         keychain->setState(Platform::InMemoryKeychain::State::unavailable);  // never read
         serviceAddress = "http://example.org";
       }, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    // Built after arrange(), because makeExecutor copies the service address.
    const auto executor = makeExecutor();
    if (c.keychain) {
      EXPECT_EQ(failure<KeychainHelper::KeychainError>(executor->respond(chat, "x"))->errorCase(), *c.keychain);
    } else {
      EXPECT_EQ(failure<AssistantServiceError>(executor->respond(chat, "x"))->errorCase(),
                AssistantServiceError::Case::insecureAddress);
    }
    EXPECT_TRUE(run(executor->transcript(chat)).empty());
  }
  // Nothing was cleared in between, so this holds for all three cases.
  EXPECT_EQ(server.completionCount(), 0U);
}

TEST_F(OpenAIToolLoopTest, TwoAnswersForOneChatBothLandAndAResetMidAnswerStaysAReset) {
  const auto executor = makeExecutor(table());
  Gate releaseOne;  // the fake holds the answers to "one" and "three" until the test lets them go
  Gate releaseThree;
  server.setResponder([one = releaseOne.waiter(), three = releaseThree.waiter()](const Json& body,
                                                                                 const Platform::RecordedRequest&) {
    // The question is the last message of a request, which tells the responder which answer to
    // hold.
    const std::string text = body["messages"].back().value("content", "");
    if (text == "one") one();
    if (text == "three") three();
    const std::string answer = text == "one" ? "first" : (text == "three" ? "late" : "second");
    return Platform::TestResponse::json(Platform::ChatCompletionsTestServer::answerBody(answer));
  });
  auto first = Platform::spawn(loop.executor(), executor->respond(chat, "one"));
  // Makes sure "one" is at the service before "two" is asked; otherwise the two could start in
  // either order.
  while (server.completionCount() < 1) {
    loop.runUntilIdle();
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(run(executor->respond(chat, "two")), "second");
  releaseOne.open();
  EXPECT_EQ(run(first.value()), "first");
  auto transcript = run(executor->transcript(chat));
  ASSERT_EQ(transcript.size(), 4U);
  // An exchange joins the transcript when its answer arrives, question and answer together: two,
  // second, one, first. The order of asking does not matter, and the pairs do not interleave.
  EXPECT_EQ(transcript[0].content, "two");
  EXPECT_EQ(transcript[3].content, "first");

  auto third = Platform::spawn(loop.executor(), executor->respond(chat, "three"));
  // The count runs over the whole test: "one", "two" and now "three".
  while (server.completionCount() < 3) {
    loop.runUntilIdle();
    std::this_thread::sleep_for(1ms);
  }
  run(executor->resetSession(chat));
  releaseThree.open();
  // The caller still gets its answer after the reset; only the transcript drops the exchange.
  EXPECT_EQ(run(third.value()), "late");
  // The exchange belonged to the session the reset ended: it was deleted with it.
  EXPECT_TRUE(run(executor->transcript(chat)).empty());
}

TEST_F(OpenAIToolLoopTest, TheKeyTheMessagesAndTheResultsNeverReachALogLine) {
  // At debug level the recorder also gets the most detailed lines, the likeliest to carry content.
  Platform::setMinimumLogLevel(Platform::LogLevel::debug);
  const Platform::LogRecorder recorder;
  const auto executor = makeExecutor(table());
  server.replyCalls({{"1", "echoTool", R"({"secret":"tuesday-plan"})"}});
  server.replyText("the-answer-text");
  run(executor->respond(chat, "my-private-question"));
  // The level is shared by the process, so it is set back before the checks, where a failed ASSERT
  // would leave the test early.
  Platform::setMinimumLogLevel(Platform::LogLevel::info);
  // Without any recorded line from the executor, the search below would pass without proving
  // anything.
  ASSERT_FALSE(recorder.entries("OpenAIToolExecutor").empty());
  for (const auto& entry : recorder.entries()) {
    // In order: the key, a tool argument that echoTool also returns as its result, the answer, and
    // the question.
    for (const char* secret : {"vorna-fake-assistant", "tuesday-plan", "the-answer-text", "my-private-question"}) {
      EXPECT_EQ(entry.message.find(secret), std::string::npos) << entry.message;
    }
  }
}

}  // namespace
}  // namespace Vorna::Testing
