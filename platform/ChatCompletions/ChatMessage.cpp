#include "platform/ChatCompletions/ChatMessage.hpp"

#include "platform/Base/Json.hpp"

namespace Platform {
namespace {

// A string; or an array of parts whose "type" and "text" are each a string, null or absent, read as
// the parts' texts joined (a part of type "refusal" gives its "refusal"); anything else reads as the
// empty text.
std::string readParts(const Json& message) {
  const auto found = message.find("content");
  if (found == message.end()) return {};
  if (found->is_string()) return found->get<std::string>();
  if (!found->is_array()) return {};
  std::string joined;
  for (const auto& part : *found) {
    if (!part.is_object()) return {};
    for (const char* key : {"type", "text"}) {
      const auto member = part.find(key);
      if (member != part.end() && !member->is_string() && !member->is_null()) return {};
    }
    const auto type = part.find("type");
    const bool refusal = type != part.end() && type->is_string() && type->get_ref<const std::string&>() == "refusal";
    const auto text = part.find(refusal ? "refusal" : "text");
    if (text != part.end() && text->is_string()) joined += text->get_ref<const std::string&>();
  }
  return joined;
}

// The content; when it is empty, the message's "refusal": the model's answer when it declines.
std::string readContent(const Json& message) {
  std::string content = readParts(message);
  if (!content.empty()) return content;
  const auto refusal = message.find("refusal");
  if (refusal != message.end() && refusal->is_string()) return refusal->get<std::string>();
  return content;
}

}  // namespace

void ChatMessage::write(Json& out) const {
  out = Json::object();
  out["role"] = role;
  out["content"] = content;
  if (name) out["name"] = *name;
  if (toolCallId) out["tool_call_id"] = *toolCallId;
  if (toolCalls) {
    Json calls = Json::array();
    for (const auto& call : *toolCalls) {
      Json written;
      call.write(written);
      calls.push_back(std::move(written));
    }
    out["tool_calls"] = std::move(calls);
  }
}

ChatMessage ChatMessage::decode(const Json& json) {
  ChatMessage message;
  message.role = require<std::string>(json, "role");
  message.name = optional<std::string>(json, "name");
  message.toolCallId = optional<std::string>(json, "tool_call_id");
  const auto calls = json.find("tool_calls");
  if (calls != json.end() && !calls->is_null()) {
    if (!calls->is_array()) throw JsonError(JsonError::Kind::wrongType, "tool_calls", "an array");
    std::vector<ToolCall> read;
    read.reserve(calls->size());
    for (std::size_t index = 0; index < calls->size(); ++index) {
      try {
        read.push_back(ToolCall::decode((*calls)[index]));
      } catch (const JsonError& error) {
        throw error.nestedIn("tool_calls[" + std::to_string(index) + "]");
      }
    }
    message.toolCalls = std::move(read);
  }
  message.content = readContent(json);
  return message;
}

}  // namespace Platform
