#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Base/JsonFwd.hpp"
#include "platform/ChatCompletions/ToolCall.hpp"

namespace Platform {

// One message of a conversation, in a request or in an answer. Absent optional fields are left out
// when written, never written as null; the content is always written as a string.
struct ChatMessage {
  std::string role;
  std::string content;
  std::optional<std::string> name;
  std::optional<std::string> toolCallId;
  std::optional<std::vector<ToolCall>> toolCalls;

  bool operator==(const ChatMessage&) const = default;

  void write(Json& out) const;
  // "role" is required; "name", "tool_call_id" and "tool_calls" read as none when missing or null
  // and fail when of another type; "content" never fails: a string, the joined texts of an array of
  // parts, else the empty text. Throws JsonError.
  static ChatMessage decode(const Json& json);
};

}  // namespace Platform
