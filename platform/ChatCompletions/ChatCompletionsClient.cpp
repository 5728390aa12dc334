/*
 * Sends a request body and turns the exchange into a decoded reply or an exception. `complete`
 * first writes the body from a request, `completeWritten` takes it ready-made, and both go through
 * `post`, which builds the HTTP request, checks the status and then decodes.
 */
#include "platform/ChatCompletions/ChatCompletionsClient.hpp"

#include "platform/Base/Json.hpp"
#include "platform/ChatCompletions/ChatCompletionsErrors.hpp"
#include "platform/Concurrency/Asio.hpp"

namespace Platform {
namespace {

// The strings are taken by value so that the coroutine owns them while it is suspended. `http` is
// borrowed, so the client has to be alive while the coroutine uses it.
Async<ChatCompletionReply> post(HttpClient* http, std::chrono::milliseconds idleTimeout, std::string baseURL,
                                std::optional<std::string> bearer, std::string body) {
  HttpRequest post;
  post.method = "POST";
  post.url = std::move(baseURL) + std::string(ChatCompletionsClient::path);
  post.headers.set("Content-Type", "application/json");
  post.body = std::move(body);
  post.idleTimeout = idleTimeout;
  if (bearer) post.bearerToken = std::move(*bearer);
  auto sending = http->send(std::move(post));
  const HttpResponse response = co_await std::move(sending);
  // A value below 100 is no HTTP status and becomes -1: 0 is thrown as -1, 404 is thrown as 404,
  // and 204 goes on to be decoded.
  const int status = response.status >= 100 ? response.status : -1;
  if (status < 200 || status > 299) throw ChatCompletionsStatusError(status);
  ChatCompletionReply reply;
  reply.status = status;
  reply.bodyBytes = response.body.size();
  try {
    reply.root = ChatCompletionRoot::decode(std::string_view(response.body));
  } catch (const JsonError& error) {
    throw ChatCompletionsDecodingError(response.body.size(), status, error.what());
  }
  co_return reply;
}

}  // namespace

ChatCompletionsClient::ChatCompletionsClient() = default;
ChatCompletionsClient::ChatCompletionsClient(HttpClient::Options options) : http_(std::move(options)) {}

std::shared_ptr<ChatCompletionsClient> ChatCompletionsClient::shared() {
  static const auto client = std::make_shared<ChatCompletionsClient>();
  return client;
}

Async<ChatCompletionReply> ChatCompletionsClient::complete(std::string baseURL, std::optional<std::string> bearer,
                                                           ChatCompletionRequest request) {
  std::string body = request.body();  // an encoding failure ends the call here, before anything is sent
  auto posting = post(&http_, idleTimeout, std::move(baseURL), std::move(bearer), std::move(body));
  co_return co_await std::move(posting);
}

Async<ChatCompletionReply> ChatCompletionsClient::completeWritten(std::string baseURL, std::optional<std::string> bearer,
                                                                  std::string body) {
  // Not a coroutine, unlike `complete`: there is no work before or after `post`, so its Async goes
  // straight to the caller.
  return post(&http_, idleTimeout, std::move(baseURL), std::move(bearer), std::move(body));
}

}  // namespace Platform
