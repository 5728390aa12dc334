// Before any Qt header: Qt defines `emit` as a macro, and asio has a member of that name.
#include "platform/HttpTestServer/AwaitBlocking.hpp"
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "platform/Base/Json.hpp"
#include "platform/ChatCompletions/ChatCompletionsClient.hpp"
#include "platform/ChatCompletions/ChatCompletionsErrors.hpp"
#include "platform/ChatCompletionsTestServer/ChatCompletionsTestServer.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Concurrency/Timeout.hpp"
#include "platform/OnDeviceModel/LanguageModel.hpp"

namespace Platform {
namespace {

using Testing::awaitBlocking;
using namespace std::chrono_literals;

// The order matters: with no name configured the first id, llama3.2, is the one expected. The
// second entry has no object field, so an id alone must be enough.
constexpr const char* twoModels =
    R"({"object":"list","data":[{"id":"llama3.2","object":"model"},{"id":"qwen2.5"}]})";

// Joins a local test server to models that point at it. A test sets modelsReply or the server's
// completion reply, calls the model, and then looks at the result or at the requests the server
// recorded.
class LanguageModelTest : public ::testing::Test {
 protected:
  // The route reads modelsReply through this at each request, so a test can change the list after
  // the model is built and even between two calls on the same model.
  LanguageModelTest() {
    // A local server takes no key.
    server.http().route("GET", std::string(LanguageModel::modelsPath),
                        [this](const RecordedRequest&) { return modelsReply; });
  }

  // Settings are handed over as a function that captures the fixture, so the model must not
  // outlive it. Without an address the model talks to the test server; an empty name means that no
  // model is chosen.
  LanguageModel model(std::string named = "", std::optional<std::string> address = std::nullopt) {
    return LanguageModel([this, named, address] {
      return LanguageModel::Settings{.address = address.value_or(server.baseURL()), .model = named};
    });
  }

  ChatCompletionsTestServer server{{.key = ""}};
  TestResponse modelsReply = TestResponse::json(twoModels);
};

TEST_F(LanguageModelTest, AvailabilityNamesTheModelOnlyWhenTheServerListsOne) {
  struct Case {
    const char* name;
    TestResponse reply;
    std::string named;
    std::optional<std::string> available;
  };
  // A configured name does not help when the list is empty, and entries with no id, an empty id or
  // no object at all count as no model. The row with status 500 carries a good list, so the status
  // alone must rule it out.
  const std::vector<Case> cases = {
      {"the first listed", TestResponse::json(twoModels), "", "llama3.2"},
      {"the named one", TestResponse::json(twoModels), "qwen2.5", "qwen2.5"},
      {"an empty list", TestResponse::json(R"({"object":"list","data":[]})"), "", std::nullopt},
      {"an empty list with a name", TestResponse::json(R"({"data":[]})"), "qwen2.5", std::nullopt},
      {"entries without an id", TestResponse::json(R"({"data":[{"name":"x"},{"id":""},7]})"), "",
       std::nullopt},
      {"an error status", TestResponse::json(twoModels, 500), "", std::nullopt},
      {"a body that is no JSON", TestResponse::text("<html>"), "", std::nullopt},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    modelsReply = row.reply;
    auto languageModel = model(row.named);
    EXPECT_EQ(awaitBlocking(languageModel.availability()), row.available);
  }
}

TEST_F(LanguageModelTest, AddressesOffThisComputerAreRefusedWithoutARequest) {
  for (const char* address :
       {"http://192.0.2.1:11434", "https://models.invalid", "ftp://127.0.0.1:11434", "not a url"}) {
    SCOPED_TRACE(address);
    EXPECT_FALSE(LanguageModel::isAllowedAddress(address));
    auto languageModel = model("", address);
    EXPECT_EQ(awaitBlocking(languageModel.availability()), std::nullopt);
    // Availability reports a refused address as no model, but respond has no such answer to give
    // and throws.
    EXPECT_THROW(awaitBlocking(languageModel.respond("be brief", "hello")),
                 LanguageModelUnavailableError);
  }
  // Loopback as an IPv4 number, as a name and in IPv6 form. Only the rule is asked here; nothing
  // is sent.
  for (const char* address :
       {"http://127.0.0.1:11434", "http://localhost:8080/", "http://[::1]:1"}) {
    EXPECT_TRUE(LanguageModel::isAllowedAddress(address)) << address;
  }
  // None of the refused addresses is the test server's, so this shows that a refusal does not fall
  // back to it.
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(LanguageModelTest, AServerThatDoesNotAnswerInTimeIsUnavailable) {
  // The list itself is good but comes after 5 s, against a limit of 100 ms. Running out of time
  // has to end as no model, not as an exception.
  modelsReply = TestResponse::json(twoModels).delayed(5s);
  auto languageModel = model();
  languageModel.availabilityTimeout = 100ms;
  EXPECT_EQ(awaitBlocking(languageModel.availability()), std::nullopt);
}

TEST_F(LanguageModelTest, RespondSendsInstructionsAndPromptToTheModelWithoutToolsOrKey) {
  struct Case {
    std::string named;
    std::string sentModel;
  };
  // Without a configured name the first listed model is sent; with one, that name is sent although
  // it is second in the list.
  for (const auto& row : {Case{"", "llama3.2"}, Case{"qwen2.5", "qwen2.5"}}) {
    SCOPED_TRACE(row.sentModel);
    // Both rows use the same server. Without this the second row would find two completion bodies
    // instead of one.
    server.http().clearRequests();
    server.replyText(R"({"title":"Lunch","body":"At noon."})");
    auto languageModel = model(row.named);
    EXPECT_EQ(awaitBlocking(languageModel.respond("Write copy.", "Event details:\n- title: Lunch")),
              R"({"title":"Lunch","body":"At noon."})");
    const auto bodies = server.completionBodies();
    ASSERT_EQ(bodies.size(), 1U);
    EXPECT_EQ(bodies[0]["model"], row.sentModel);
    EXPECT_EQ(bodies[0]["tool_choice"], "none");
    EXPECT_EQ(bodies[0]["tools"], Json::array());
    EXPECT_EQ(bodies[0]["messages"],
              Json::parse(R"([{"role":"system","content":"Write copy."},)"
                          R"({"role":"user","content":"Event details:\n- title: Lunch"}])"));
    // Goes over all recorded requests, not just the completion, so a request for the model list
    // may not carry the header either.
    for (const auto& request : server.requests())
      EXPECT_FALSE(request.header("Authorization").has_value());
  }
}

TEST_F(LanguageModelTest, RespondFailsOnAStatusOrABodyThatIsNoAnswer) {
  // One model object serves all three failures, and each must keep its own error type: a 503, a
  // 200 without choices, and no model to ask.
  auto languageModel = model();
  server.reply(TestResponse::json(R"({"error":"overloaded"})", 503));
  EXPECT_THROW(awaitBlocking(languageModel.respond("i", "p")), ChatCompletionsStatusError);
  server.reply(TestResponse::json(R"({"no":"choices"})"));
  EXPECT_THROW(awaitBlocking(languageModel.respond("i", "p")), ChatCompletionsDecodingError);
  // The earlier calls on this model saw a full list. The empty one can cause the error only if
  // respond looks at the list again.
  modelsReply = TestResponse::json(R"({"data":[]})");
  EXPECT_THROW(awaitBlocking(languageModel.respond("i", "p")), LanguageModelUnavailableError);
}

TEST_F(LanguageModelTest, ATimeOutOnTheTestClockEndsTheRequestBeforeTheServerAnswers) {
  // The server holds its answer until the test lets it go (or 20 s pass); the time-out must not wait
  // for it, since cancelling the answer ends the transfer.
  std::promise<void> release;
  // Shared so that the responder holding it can be copied; capturing a plain std::future would
  // make the lambda move-only.
  const std::shared_future<void> released = release.get_future().share();
  // Shared with the handler, which ends only after this test body when the server is let go.
  const auto answered = std::make_shared<std::atomic<bool>>(false);
  server.setResponder([released, answered](const Json&, const RecordedRequest&) {
    (void)released.wait_for(20s);
    *answered = true;
    return TestResponse::json(ChatCompletionsTestServer::answerBody("late"));
  });
  TestMainLoop loop;
  const auto clock = std::make_shared<TestClock>();
  auto languageModel = model();
  // The limit of 25 s counts on the test clock, so it can pass without 25 s of real waiting.
  auto task = spawn(loop.executor(), withTimeout(clock, 25s, languageModel.respond("i", "p")));
  // Real time, as a guard. It is shorter than the 20 s the server holds its answer, so a task that
  // waits for the server is still unfinished at the deadline and fails the assert below.
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  bool advanced = false;
  while (!task.isFinished() && std::chrono::steady_clock::now() < deadline) {
    if (loop.runUntilIdle() == 0) {
      // The clock moves once, and only when the server has the request and a sleep is pending.
      // Moved earlier, the limit could pass before the request is under way, or a sleep started
      // afterwards would miss the jump.
      if (!advanced && server.completionCount() == 1 && clock->pendingSleeps() > 0) {
        loop.advance(*clock, 25s);
        advanced = true;
      } else {
        // Nothing ran on the loop, and the network needs real time, so wait a little instead of
        // spinning.
        std::this_thread::sleep_for(1ms);
      }
    }
  }
  ASSERT_TRUE(task.isFinished());
  EXPECT_TRUE(advanced);
  // Read before the server is let go: the task is finished while the answer is still held back.
  EXPECT_FALSE(answered->load());
  EXPECT_THROW(task.resultNow(), TimeoutError);
  // Spares the handler the rest of its 20 s. If the assert above returns early, destroying the
  // promise makes the future ready as well.
  release.set_value();
}

}  // namespace
}  // namespace Platform
