#include "platform/ChatCompletions/ChatCompletionBody.hpp"

#include <string_view>

#include "platform/Base/Json.hpp"
#include "platform/Base/JsonWriter.hpp"
#include "platform/ChatCompletions/ChatCompletionsErrors.hpp"

namespace Platform {
namespace {

std::string written(const ChatMessage& message) {
  Json json;
  message.write(json);
  try {
    return writeJson(json, {.escapeSlashes = true});
  } catch (const JsonError& error) {
    throw ChatCompletionsEncodingError(error.what());
  }
}

}  // namespace

ChatCompletionBody::ChatCompletionBody(const ChatCompletionRequest& request) : toolCount_(request.tools.size()) {
  // The request without its messages, cut where they go. Only "model" (a JSON string, its quotes
  // escaped) can stand before the member, so the first `"messages":[]` is the member itself.
  ChatCompletionRequest frame = request;
  frame.messages.clear();
  const std::string whole = frame.body();
  constexpr std::string_view member = "\"messages\":[]";
  const auto at = whole.find(member);
  if (at == std::string::npos) throw ChatCompletionsEncodingError("the request has no messages member");
  head_ = whole.substr(0, at + member.size() - 1);
  tail_ = whole.substr(at + member.size() - 1);
  messages_.reserve(request.messages.size() + 16);
  for (const auto& message : request.messages) messages_.push_back(written(message));
}

void ChatCompletionBody::append(const ChatMessage& message) { messages_.push_back(written(message)); }

std::string ChatCompletionBody::text() const {
  std::size_t size = head_.size() + tail_.size() + messages_.size();
  for (const auto& message : messages_) size += message.size();
  std::string out;
  out.reserve(size);
  out += head_;
  for (std::size_t i = 0; i < messages_.size(); ++i) {
    if (i > 0) out += ',';
    out += messages_[i];
  }
  out += tail_;
  return out;
}

}  // namespace Platform
