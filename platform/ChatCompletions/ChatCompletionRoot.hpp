#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Base/JsonFwd.hpp"
#include "platform/ChatCompletions/ChatMessage.hpp"

namespace Platform {

// One choice of an answer.
struct ChatCompletionResponse {
  std::int64_t index = 0;
  ChatMessage message;

  bool operator==(const ChatCompletionResponse&) const = default;
  static ChatCompletionResponse decode(const Json& json);
};

// The answer body: "choices" is required (an empty array reads); everything else is ignored.
struct ChatCompletionRoot {
  std::vector<ChatCompletionResponse> choices;

  bool operator==(const ChatCompletionRoot&) const = default;
  static ChatCompletionRoot decode(const Json& json);
  // Parses and reads a body; throws JsonError for text that is not JSON or not an answer.
  static ChatCompletionRoot decode(std::string_view body);
};

}  // namespace Platform
