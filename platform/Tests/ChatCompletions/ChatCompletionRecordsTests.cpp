#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/Base/Json.hpp"
#include "platform/ChatCompletions/ChatCompletionRequest.hpp"
#include "platform/ChatCompletions/ChatCompletionRoot.hpp"
#include "platform/ChatCompletions/ChatCompletionsErrors.hpp"

namespace Platform {
namespace {

ChatMessage readMessage(const std::string& message) {
  return ChatCompletionRoot::decode(std::string_view(R"({"choices":[{"index":0,"message":)" + message + "}]}"))
      .choices.at(0)
      .message;
}

TEST(ChatMessageReading, ContentReadsAsTextWhateverShapeItCameIn) {
  struct Case {
    const char* message;
    const char* content;
  };
  const Case cases[] = {
      {R"({"role":"assistant","content":"Hi"})", "Hi"},
      {R"({"role":"assistant","content":null})", ""},
      {R"({"role":"assistant"})", ""},
      {R"({"role":"assistant","content":[{"type":"text","text":"A"},{"type":"text","text":"B"}]})", "AB"},
      {R"({"role":"assistant","content":[{"type":"image"},{"text":"B","type":null}]})", "B"},
      {R"({"role":"assistant","content":[{"type":"text","text":"A"},{"text":7}]})", ""},
      {R"({"role":"assistant","content":[{"type":"text","text":"A"},"B"]})", ""},
      {R"({"role":"assistant","content":42})", ""},
      {R"({"role":"assistant","content":{"text":"A"}})", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(readMessage(c.message).content, c.content);
  }
}

TEST(ChatMessageReading, OptionalFieldsAreNoneWhenMissingOrNullAndFailWhenOfAnotherType) {
  const auto plain = readMessage(R"({"role":"user","content":"x","name":null,"tool_calls":null,"extra":1})");
  EXPECT_EQ(plain.name, std::nullopt);
  EXPECT_EQ(plain.toolCallId, std::nullopt);
  EXPECT_EQ(plain.toolCalls, std::nullopt);
  EXPECT_EQ(readMessage(R"({"role":"assistant","tool_calls":[]})").toolCalls, std::vector<ToolCall>{});

  const auto calling = readMessage(
      R"({"role":"assistant","content":null,"tool_calls":[{"id":"c1","type":"function","x":1,)"
      R"("function":{"name":"fetchTasksTool","arguments":"{\"query\": \"a\"}","y":2}}]})");
  ASSERT_TRUE(calling.toolCalls.has_value());
  EXPECT_EQ(*calling.toolCalls, (std::vector<ToolCall>{{"c1", "function", {"fetchTasksTool", R"({"query": "a"})"}}}));

  for (const char* bad : {R"({"content":"no role"})", R"({"role":3})", R"({"role":"tool","name":5})",
                          R"({"role":"tool","tool_call_id":[]})", R"({"role":"assistant","tool_calls":{}})",
                          R"({"role":"assistant","tool_calls":[{"id":"c","type":"function","function":{"name":"f"}}]})",
                          R"({"role":"assistant","tool_calls":[{"id":"c","function":{"name":"f","arguments":"{}"}}]})"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(readMessage(bad), JsonError);
  }
}

TEST(ChatCompletionRootReading, ChoicesAreRequiredButMayBeEmpty) {
  EXPECT_TRUE(ChatCompletionRoot::decode(std::string_view(R"({"choices":[],"usage":{}})")).choices.empty());
  const auto two = ChatCompletionRoot::decode(std::string_view(
      R"({"choices":[{"index":0,"message":{"role":"assistant","content":"a"}},{"index":1,"message":{"role":"assistant","content":"b"}}]})"));
  ASSERT_EQ(two.choices.size(), 2U);
  EXPECT_EQ(two.choices[1].index, 1);
  for (const char* bad : {"", "not json", "[]", R"({})", R"({"choices":{}})", R"({"choices":[{"message":{"role":"a"}}]})",
                          R"({"choices":[{"index":"0","message":{"role":"a"}}]})", R"({"choices":[{"index":0}]})"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ChatCompletionRoot::decode(std::string_view(bad)), JsonError);
  }
}

TEST(ChatCompletionRequestWriting, WritesEveryMemberAndNeverANull) {
  ChatCompletionRequest request;
  request.model = "gpt-4.1-mini";
  request.messages = {
      {"system", "Be brief. See https://example.org/a", std::nullopt, std::nullopt, std::nullopt},
      {"assistant", "", std::nullopt, std::nullopt, std::vector<ToolCall>{{"c1", "function", {"f", "{}"}}}},
      {"assistant", "", std::nullopt, std::nullopt, std::vector<ToolCall>{}},
      {"tool", "[]", std::string("f"), std::string("c1"), std::nullopt},
  };
  request.tools = {{"function",
                    {"f", "Finds.",
                     JSONValue::object({{"type", JSONValue::string("object")},
                                        {"properties", JSONValue::object({{"limit", JSONValue::object({{"type", JSONValue::string("integer")}, {"maximum", JSONValue::integer(50)}})}})},
                                        {"required", JSONValue::array({})},
                                        {"x", JSONValue::number(0.5)},
                                        {"y", JSONValue::boolean(false)},
                                        {"z", JSONValue::null()}})}}};
  const std::string body = request.body();
  EXPECT_NE(body.find(R"(https:\/\/example.org\/a)"), std::string::npos);
  const Json json = Json::parse(body);
  EXPECT_EQ(json["model"], "gpt-4.1-mini");
  EXPECT_EQ(json["tool_choice"], "auto");
  EXPECT_EQ(json["messages"][0], (Json{{"role", "system"}, {"content", "Be brief. See https://example.org/a"}}));
  EXPECT_EQ(json["messages"][1]["tool_calls"][0]["function"]["arguments"], "{}");
  EXPECT_EQ(json["messages"][1]["content"], "");
  EXPECT_FALSE(json["messages"][1].contains("name"));
  EXPECT_EQ(json["messages"][2]["tool_calls"], Json::array());
  EXPECT_EQ(json["messages"][3], (Json{{"role", "tool"}, {"content", "[]"}, {"name", "f"}, {"tool_call_id", "c1"}}));
  EXPECT_EQ(json["tools"][0]["type"], "function");
  EXPECT_EQ(json["tools"][0]["function"]["parameters"]["properties"]["limit"]["maximum"], 50);
  EXPECT_TRUE(json["tools"][0]["function"]["parameters"]["z"].is_null());  // a schema's own null stays

  ChatCompletionRequest bare{"gpt-4.1-nano", {}, ChatCompletionRequest::ToolChoice::none, {}};
  EXPECT_EQ(Json::parse(bare.body()), (Json{{"model", "gpt-4.1-nano"}, {"messages", Json::array()},
                                            {"tool_choice", "none"}, {"tools", Json::array()}}));
}

TEST(ChatCompletionRequestWriting, ANumberThatIsNotFiniteFailsTheWholeBody) {
  for (const double bad : {std::numeric_limits<double>::infinity(), std::nan("")}) {
    ChatCompletionRequest request{"m", {}, ChatCompletionRequest::ToolChoice::automatic,
                                  {{"function", {"f", "d", JSONValue::array({JSONValue::number(bad)})}}}};
    EXPECT_THROW((void)request.body(), ChatCompletionsEncodingError);
  }
}

TEST(ChatMessageRoundTrip, AMessageReadFromAnAnswerIsWrittenBackAsItCame) {
  const auto read = readMessage(
      R"({"role":"assistant","content":null,"tool_calls":[{"id":"c","type":"function","function":{"name":"n","arguments":"{\"a\":1}"}}]})");
  Json written;
  read.write(written);
  EXPECT_EQ(written["content"], "");
  EXPECT_EQ(ChatMessage::decode(written), read);
}

}  // namespace
}  // namespace Platform
