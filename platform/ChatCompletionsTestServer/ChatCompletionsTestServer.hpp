#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Base/Json.hpp"
#include "platform/HttpTestServer/HttpTestServer.hpp"

namespace Platform {

// A fake chat-completions service on a loopback test server (http or https). POSTs to
// "/v1/chat/completions" are checked as the real service checks them: "Content-Type:
// application/json", "Authorization: Bearer <key>" (401 without the expected key), a JSON body
// with "model" and "messages" (400 otherwise), and every call id of an assistant message answered
// by a "tool" message before the next other message (400 otherwise). A request that passes gets
// the next scripted reply, else what the responder gives, else 503. Every request is recorded.
// "/html/" serves a results page (setResultsPage), as a web search would.
class ChatCompletionsTestServer {
 public:
  using Transport = HttpTestServer::Transport;
  // Answers a checked request from its parsed body.
  using Responder = std::function<TestResponse(const Json& body, const RecordedRequest& request)>;

  struct Options {
    Transport transport = Transport::http;
    int port = 0;
    // The key a request must carry; empty accepts a request without Authorization.
    std::string key = "vorna-fake-assistant";
    // A request without Authorization passes too, as a language model server on this computer
    // takes it; one that carries a key still needs the right one.
    bool acceptKeyless = false;
  };

  struct Call {
    std::string id;
    std::string name;
    std::string arguments;
  };

  static constexpr std::string_view completionsPath = "/v1/chat/completions";
  static constexpr std::string_view resultsPath = "/html/";

  ChatCompletionsTestServer();
  explicit ChatCompletionsTestServer(Options options);
  ~ChatCompletionsTestServer();
  ChatCompletionsTestServer(const ChatCompletionsTestServer&) = delete;
  ChatCompletionsTestServer& operator=(const ChatCompletionsTestServer&) = delete;

  // "http://127.0.0.1:<port>", without a closing "/".
  std::string baseURL() const;
  const std::string& certificatePEM() const;
  const Options& options() const;

  // Queues replies, played one per checked request in the order queued.
  void reply(TestResponse response);
  void replyText(std::string content);
  void replyCalls(std::vector<Call> calls, std::optional<std::string> content = std::nullopt);
  void setResponder(Responder responder);
  std::size_t pendingReplies() const;

  // The bodies of answers in the service's shape.
  static std::string answerBody(std::string_view content);
  static std::string callsBody(const std::vector<Call>& calls, std::optional<std::string_view> content = std::nullopt);

  // The page "/html/" serves to GET and POST (an empty page until set).
  void setResultsPage(TestResponse page);

  // Requests to the completions path, their bodies parsed (null for a body that did not parse).
  std::vector<Json> completionBodies() const;
  std::size_t completionCount() const;
  std::vector<RecordedRequest> requests() const;
  HttpTestServer& http();

 private:
  struct State;
  std::shared_ptr<State> state_;
  // Declared last, so it stops (and no handler runs) before the state goes.
  HttpTestServer http_;
};

}  // namespace Platform
