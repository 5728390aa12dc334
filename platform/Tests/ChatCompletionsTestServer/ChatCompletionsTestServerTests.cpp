// Before any Qt header: Qt defines `emit` as a macro, and asio has a member of that name.
#include "platform/HttpTestServer/AwaitBlocking.hpp"
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include <string>

#include "platform/Base/Json.hpp"
#include "platform/ChatCompletionsTestServer/ChatCompletionsTestServer.hpp"
#include "platform/Http/HttpClient.hpp"

namespace Platform {
namespace {

using Testing::awaitBlocking;

class ChatCompletionsTestServerTest : public ::testing::Test {
 protected:
  ChatCompletionsTestServer server;
  HttpClient client;

  HttpResponse post(const Json& body, std::string key = "vorna-fake-assistant",
                    std::string type = "application/json") {
    auto request = HttpRequest::json("POST", server.baseURL() + "/v1/chat/completions", body);
    request.headers.set("Content-Type", std::move(type));
    if (!key.empty()) request.bearerToken = std::move(key);
    return awaitBlocking(client.send(std::move(request)));
  }
};

Json conversation(Json messages) { return {{"model", "gpt-4.1-mini"}, {"messages", std::move(messages)}}; }

TEST_F(ChatCompletionsTestServerTest, PlaysScriptedRepliesInOrderThenTheResponderThen503) {
  server.replyCalls({{"c1", "fetchTasksTool", "{}"}});
  server.replyText("done");
  server.setResponder([](const Json& body, const RecordedRequest&) {
    return TestResponse::json(ChatCompletionsTestServer::answerBody(std::to_string(body["messages"].size())));
  });
  const auto user = Json::array({{{"role", "user"}, {"content", "hi"}}});
  EXPECT_EQ(Json::parse(post(conversation(user)).body)["choices"][0]["message"]["tool_calls"][0]["id"], "c1");
  EXPECT_EQ(Json::parse(post(conversation(user)).body)["choices"][0]["message"]["content"], "done");
  EXPECT_EQ(Json::parse(post(conversation(user)).body)["choices"][0]["message"]["content"], "1");
  server.setResponder(nullptr);
  EXPECT_EQ(post(conversation(user)).status, 503);
  EXPECT_EQ(server.completionCount(), 4U);
  EXPECT_EQ(server.completionBodies().at(0)["messages"], user);
}

TEST_F(ChatCompletionsTestServerTest, RefusesBadHeadersBodiesAndUnansweredCallIds) {
  server.setResponder([](const Json&, const RecordedRequest&) { return TestResponse::json(ChatCompletionsTestServer::answerBody("ok")); });
  const Json calls = {{"role", "assistant"}, {"content", ""},
                      {"tool_calls", Json::array({{{"id", "a"}, {"type", "function"}, {"function", {{"name", "f"}, {"arguments", "{}"}}}},
                                                  {{"id", "b"}, {"type", "function"}, {"function", {{"name", "f"}, {"arguments", "{}"}}}}})}};
  const Json user = {{"role", "user"}, {"content", "hi"}};
  const auto tool = [](const char* id) { return Json{{"role", "tool"}, {"content", "x"}, {"tool_call_id", id}}; };
  struct Case {
    const char* what;
    Json body;
    std::string key;
    std::string type;
    int status;
  };
  const Case cases[] = {
      {"all answered", conversation({user, calls, tool("b"), tool("a")}), "vorna-fake-assistant", "application/json", 200},
      {"one unanswered", conversation({user, calls, tool("a")}), "vorna-fake-assistant", "application/json", 400},
      {"unanswered before a user", conversation({user, calls, tool("a"), user}), "vorna-fake-assistant", "application/json", 400},
      {"a stray tool message", conversation({user, tool("z")}), "vorna-fake-assistant", "application/json", 400},
      {"no model", Json{{"messages", Json::array({user})}}, "vorna-fake-assistant", "application/json", 400},
      {"wrong key", conversation({user}), "other", "application/json", 401},
      {"no key", conversation({user}), "", "application/json", 401},
      {"not json", conversation({user}), "vorna-fake-assistant", "text/plain", 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(post(c.body, c.key, c.type).status, c.status);
  }
}

TEST(ChatCompletionsTestServerKeylessTest, AcceptsARequestWithoutAKeyButStillChecksOneThatCarriesIt) {
  ChatCompletionsTestServer server({.acceptKeyless = true});
  server.setResponder([](const Json&, const RecordedRequest&) {
    return TestResponse::json(ChatCompletionsTestServer::answerBody("ok"));
  });
  HttpClient client;
  const auto user = Json::array({{{"role", "user"}, {"content", "hi"}}});
  struct Case {
    const char* name;
    std::string key;
    int status;
  };
  for (const auto& c : {Case{"no key", "", 200}, Case{"right key", "vorna-fake-assistant", 200},
                        Case{"wrong key", "other", 401}}) {
    SCOPED_TRACE(c.name);
    auto request = HttpRequest::json("POST", server.baseURL() + "/v1/chat/completions", conversation(user));
    if (!c.key.empty()) request.bearerToken = c.key;
    EXPECT_EQ(awaitBlocking(client.send(std::move(request))).status, c.status);
  }
}

TEST_F(ChatCompletionsTestServerTest, ServesTheResultsPage) {
  server.setResultsPage(TestResponse::bytes("<a class=\"result__a\" href=\"https://x\">X</a>", "text/html"));
  const auto page = awaitBlocking(client.send(HttpRequest::get(server.baseURL() + "/html/?q=a")));
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("result__a"), std::string::npos);
}

}  // namespace
}  // namespace Platform
