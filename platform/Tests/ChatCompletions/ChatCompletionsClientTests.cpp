// Before any Qt header: Qt defines `emit` as a macro, and asio has a member of that name.
#include "platform/HttpTestServer/AwaitBlocking.hpp"
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include <chrono>
#include <string>

#include "platform/Base/Json.hpp"
#include "platform/ChatCompletions/ChatCompletionsClient.hpp"
#include "platform/ChatCompletions/ChatCompletionsErrors.hpp"
#include "platform/ChatCompletionsTestServer/ChatCompletionsTestServer.hpp"
#include "platform/Http/HttpError.hpp"

namespace Platform {
namespace {

using Testing::awaitBlocking;
using namespace std::chrono_literals;

ChatCompletionRequest question(std::string text) {
  return {"gpt-4.1-mini", {{"user", std::move(text), std::nullopt, std::nullopt, std::nullopt}},
          ChatCompletionRequest::ToolChoice::automatic, {}};
}

class ChatCompletionsClientTest : public ::testing::Test {
 protected:
  ChatCompletionsTestServer server;
  ChatCompletionsClient client;

  ChatCompletionReply ask(std::optional<std::string> key = std::string("vorna-fake-assistant")) {
    return awaitBlocking(client.complete(server.baseURL(), std::move(key), question("Hello")));
  }
};

TEST_F(ChatCompletionsClientTest, PostsTheBodyWithExactHeadersAndReadsTheAnswer) {
  server.replyText("Hi there");
  const auto reply = ask();
  ASSERT_EQ(reply.root.choices.size(), 1U);
  EXPECT_EQ(reply.root.choices[0].message.content, "Hi there");
  EXPECT_EQ(reply.status, 200);
  EXPECT_GT(reply.bodyBytes, 0U);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/v1/chat/completions");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer vorna-fake-assistant");
  EXPECT_EQ(Json::parse(requests[0].body), Json::parse(question("Hello").body()));
}

TEST_F(ChatCompletionsClientTest, StatusesOutside2xxFailWithTheStatusAndTheBodyUnread) {
  struct Case {
    int status;
    bool succeeds;
  };
  for (const Case c : {Case{200, true}, Case{299, true}, Case{300, false}, Case{401, false}, Case{500, false}}) {
    SCOPED_TRACE(c.status);
    server.reply(TestResponse::json(ChatCompletionsTestServer::answerBody("x"), c.status));
    if (c.succeeds) {
      EXPECT_EQ(ask().status, c.status);
      continue;
    }
    try {
      (void)ask();
      ADD_FAILURE() << "no error";
    } catch (const ChatCompletionsStatusError& error) {
      EXPECT_EQ(error.status(), c.status);
      EXPECT_EQ(std::string(error.what()).find("choices"), std::string::npos);
    }
  }
}

TEST_F(ChatCompletionsClientTest, AWrongKeyOrNoKeyIsRefusedByTheServiceAndNoKeyMeansNoHeader) {
  EXPECT_THROW((void)ask(std::string("other")), ChatCompletionsStatusError);
  EXPECT_THROW((void)ask(std::nullopt), ChatCompletionsStatusError);
  EXPECT_FALSE(server.requests().back().header("Authorization").has_value());
}

TEST_F(ChatCompletionsClientTest, ABodyThatIsNotAnAnswerFailsWithItsSize) {
  server.reply(TestResponse::json("not json"));
  server.reply(TestResponse::json(R"({"id":"x"})"));
  for (const std::size_t size : {std::size_t{8}, std::size_t{10}}) {
    try {
      (void)ask();
      ADD_FAILURE() << "no error";
    } catch (const ChatCompletionsDecodingError& error) {
      EXPECT_EQ(error.bodyBytes(), size);
    }
  }
  server.reply(TestResponse::json(R"({"choices":[]})"));
  EXPECT_TRUE(ask().root.choices.empty());  // the caller decides what no choice means
}

TEST_F(ChatCompletionsClientTest, ASilentServerFailsOnTheIdleTimeOut) {
  client.idleTimeout = 200ms;
  server.reply(TestResponse::json(ChatCompletionsTestServer::answerBody("late")).delayed(5s));
  try {
    (void)ask();
    ADD_FAILURE() << "no error";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpError::Kind::timedOut);
  }
}

TEST_F(ChatCompletionsClientTest, ANonFiniteNumberSendsNothing) {
  auto request = question("x");
  request.tools.push_back({"function", {"f", "d", JSONValue::number(std::numeric_limits<double>::infinity())}});
  EXPECT_THROW(awaitBlocking(client.complete(server.baseURL(), std::nullopt, request)), ChatCompletionsEncodingError);
  EXPECT_EQ(server.completionCount(), 0U);
}

TEST(ChatCompletionsClientHttps, TalksToTheFakeOverTls) {
  ChatCompletionsTestServer server({.transport = ChatCompletionsTestServer::Transport::https});
  ChatCompletionsClient client({.trustedCertificatesPEM = server.certificatePEM()});
  server.replyText("secure");
  EXPECT_EQ(server.baseURL().rfind("https://", 0), 0U);
  const auto reply = awaitBlocking(client.complete(server.baseURL(), std::string("vorna-fake-assistant"), question("x")));
  EXPECT_EQ(reply.root.choices.at(0).message.content, "secure");
}

}  // namespace
}  // namespace Platform
