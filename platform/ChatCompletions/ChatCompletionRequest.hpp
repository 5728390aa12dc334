#pragma once

#include <string>
#include <vector>

#include "platform/Base/JsonFwd.hpp"
#include "platform/ChatCompletions/ChatMessage.hpp"
#include "platform/ChatCompletions/JSONValue.hpp"

namespace Platform {

// The body of one request: the model, the conversation, the tool choice and the tools on offer
// ("tools" is written even when empty). No sampling settings, no token limit, no streaming.
struct ChatCompletionRequest {
  enum class ToolChoice { automatic, none };

  struct Tool {
    struct Function {
      std::string name;
      std::string description;
      JSONValue parameters;
      bool operator==(const Function&) const = default;
    };
    std::string type = "function";
    Function function;
    bool operator==(const Tool&) const = default;
  };

  std::string model;
  std::vector<ChatMessage> messages;
  ToolChoice toolChoice = ToolChoice::automatic;
  std::vector<Tool> tools;

  bool operator==(const ChatCompletionRequest&) const = default;

  // Throws ChatCompletionsEncodingError for a schema number that is not finite.
  void write(Json& out) const;
  // The compact JSON text sent as the body ("/" written "\/").
  std::string body() const;
};

// "auto" or "none".
const char* rawValue(ChatCompletionRequest::ToolChoice choice);

}  // namespace Platform
