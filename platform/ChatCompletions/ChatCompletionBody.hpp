#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/ChatCompletions/ChatCompletionRequest.hpp"

namespace Platform {

// A request body written piece by piece: the model, the tool choice and the tools once, and each
// message once, when it joins the conversation. A tool loop whose conversation grows by a few
// messages a round so writes its long fixed part (instructions, transcript, declarations) once an
// answer instead of once a round. `text()` is byte for byte `ChatCompletionRequest::body()` of the
// request with every appended message.
class ChatCompletionBody {
 public:
  // Throws ChatCompletionsEncodingError as `body()` does.
  explicit ChatCompletionBody(const ChatCompletionRequest& request);

  // Throws ChatCompletionsEncodingError for text that is not UTF-8 (the body is then unchanged).
  void append(const ChatMessage& message);

  std::size_t messageCount() const { return messages_.size(); }
  std::size_t toolCount() const { return toolCount_; }
  std::string text() const;

 private:
  std::string head_;  // up to and including the opening bracket of "messages"
  std::string tail_;  // from its closing bracket on
  std::vector<std::string> messages_;
  std::size_t toolCount_ = 0;
};

}  // namespace Platform
