#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ChatCompletions/ChatCompletionRequest.hpp"
#include "platform/ChatCompletions/ChatCompletionRoot.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Http/HttpClient.hpp"

namespace Platform {

// A decoded answer with what its log line names: the status and the body's size.
struct ChatCompletionReply {
  int status = 0;
  std::size_t bodyBytes = 0;
  ChatCompletionRoot root;
};

// The assistant's one way to a chat-completions service: a POST of the request to the base address
// followed by "/v1/chat/completions". Logs nothing itself; each caller logs and maps the errors
// its way. The key, when given, goes only into the Authorization header.
class ChatCompletionsClient {
 public:
  static constexpr std::string_view path = "/v1/chat/completions";

  ChatCompletionsClient();
  explicit ChatCompletionsClient(HttpClient::Options options);
  ChatCompletionsClient(const ChatCompletionsClient&) = delete;
  ChatCompletionsClient& operator=(const ChatCompletionsClient&) = delete;

  // The process's client, made on first use.
  static std::shared_ptr<ChatCompletionsClient> shared();

  // Throws ChatCompletionsEncodingError before sending anything, the HTTP layer's HttpError
  // unchanged (no connection, the idle time-out, cancellation), ChatCompletionsStatusError for a
  // status outside 200-299 (body unread), or ChatCompletionsDecodingError for a 2xx body that is
  // not an answer. An answer without choices is returned as it is.
  [[nodiscard]] Async<ChatCompletionReply> complete(std::string baseURL, std::optional<std::string> bearer,
                                                    ChatCompletionRequest request);
  // The same for a body already written (`ChatCompletionBody::text()`), which the caller checked.
  [[nodiscard]] Async<ChatCompletionReply> completeWritten(std::string baseURL, std::optional<std::string> bearer,
                                                           std::string body);

  // The same client for the assistant's other requests (the web search page).
  HttpClient& http() { return http_; }

  // No byte in either direction for this long fails the exchange.
  std::chrono::milliseconds idleTimeout = std::chrono::seconds(60);

 private:
  HttpClient http_;
};

}  // namespace Platform
