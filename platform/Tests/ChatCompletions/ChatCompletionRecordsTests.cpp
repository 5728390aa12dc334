#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/Base/Json.hpp"
#include "platform/ChatCompletions/ChatCompletionBody.hpp"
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
      // A refusal is the answer the user sees, as a field of the message or as a part.
      {R"({"role":"assistant","content":null,"refusal":"I can't help with that."})", "I can't help with that."},
      {R"({"role":"assistant","content":"","refusal":"No."})", "No."},
      {R"({"role":"assistant","content":"Hi","refusal":null})", "Hi"},
      {R"({"role":"assistant","content":[{"type":"refusal","refusal":"No."}]})", "No."},
      {R"({"role":"assistant","content":[{"type":"text","text":"A"},{"type":"refusal","refusal":"B"}]})", "AB"},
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

// A request with every kind of message and a schema of every kind of value.
ChatCompletionRequest sampleRequest() {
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
  return request;
}

TEST(ChatCompletionRequestWriting, WritesEveryMemberAndNeverANull) {
  const ChatCompletionRequest request = sampleRequest();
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

TEST(ChatCompletionBodyWriting, APieceByPieceBodyIsTheWholeBodyByteForByte) {
  const ChatCompletionRequest full = sampleRequest();
  auto none = full;
  none.messages.clear();
  none.toolChoice = ChatCompletionRequest::ToolChoice::none;
  auto noTools = full;
  noTools.tools.clear();
  auto tricky = full;  // a schema member that reads like the messages member
  tricky.model = R"("messages":[])";
  tricky.tools[0].function.parameters = JSONValue::object({{"messages", JSONValue::array({})}});
  for (const auto& request : {full, none, noTools, tricky}) {
    EXPECT_EQ(ChatCompletionBody(request).text(), request.body());
    // The same conversation built up one message at a time, as the tool loop does.
    auto growing = request;
    growing.messages.clear();
    ChatCompletionBody body(growing);
    for (const auto& message : request.messages) {
      body.append(message);
      growing.messages.push_back(message);
      EXPECT_EQ(body.text(), growing.body());
    }
    EXPECT_EQ(body.messageCount(), request.messages.size());
    EXPECT_EQ(body.toolCount(), request.tools.size());
  }
}

TEST(ChatCompletionBodyWriting, TextThatIsNotUtf8FailsAndLeavesTheBodyAsItWas) {
  const ChatCompletionRequest request = sampleRequest();
  ChatCompletionBody body(request);
  EXPECT_THROW(body.append({"user", "caf\xE9", std::nullopt, std::nullopt, std::nullopt}), ChatCompletionsEncodingError);
  EXPECT_EQ(body.text(), request.body());
  auto broken = request;
  broken.messages.push_back({"user", "\xFF", std::nullopt, std::nullopt, std::nullopt});
  EXPECT_THROW(ChatCompletionBody{broken}, ChatCompletionsEncodingError);
  broken = request;
  broken.tools[0].function.parameters = JSONValue::number(std::nan(""));
  EXPECT_THROW(ChatCompletionBody{broken}, ChatCompletionsEncodingError);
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
