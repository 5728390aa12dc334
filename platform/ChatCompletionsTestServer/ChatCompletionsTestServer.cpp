/*
 * Plays a chat-completions service for tests on top of an HTTP test server. A POST to the
 * completions path is checked for content type, key, JSON syntax and conversation order, in that
 * sequence; it then gets the next queued reply, else the responder's answer, else a 503. A second
 * path serves a results page that tests can replace. Handlers and setters share a State under a
 * mutex, so a test can script replies while the server runs, and can afterwards read back the
 * requests it recorded.
 */
#include "platform/ChatCompletionsTestServer/ChatCompletionsTestServer.hpp"

#include <deque>
#include <mutex>
#include <set>
#include <utility>

namespace Platform {
namespace {

TestResponse errorReply(int status, std::string_view message, std::string_view type) {
  const Json body = {{"error", {{"message", message}, {"type", type}, {"param", nullptr}, {"code", nullptr}}}};
  return TestResponse::json(body.dump(), status);
}

// Why the service would refuse the conversation, or nothing.
std::optional<std::string> refusal(const Json& body) {
  if (!body.is_object() || !body.contains("model") || !body["model"].is_string()) return "'model' is required.";
  const auto messages = body.find("messages");
  if (messages == body.end() || !messages->is_array()) return "'messages' is required.";
  // Ids of tool calls still waiting for a response. An assistant message adds its ids, a tool
  // message takes one out, and other roles may follow only once the set is empty. After calls "a"
  // and "b", responses in the order "b", "a" pass, but "a" and then a user message is refused.
  std::set<std::string> open;
  for (const auto& message : *messages) {
    if (!message.is_object() || !message.contains("role") || !message["role"].is_string()) {
      return "Each message needs a 'role'.";
    }
    const auto& role = message["role"].get_ref<const std::string&>();
    if (role == "tool") {
      const auto id = message.find("tool_call_id");
      // `erase` tests and removes in one step: it returns 0 for an id that was never asked for or
      // was already answered, so a second response to the same call is refused.
      if (id == message.end() || !id->is_string() || open.erase(id->get<std::string>()) == 0) {
        return "Messages with role 'tool' must be a response to a preceding message with 'tool_calls'.";
      }
      continue;
    }
    // Leaves the loop with ids still open, so the check after it reports them. That check also
    // catches a conversation that ends before its calls are answered.
    if (!open.empty()) break;
    if (role == "assistant" && message.contains("tool_calls") && message["tool_calls"].is_array()) {
      for (const auto& call : message["tool_calls"]) {
        if (call.is_object() && call.contains("id") && call["id"].is_string()) open.insert(call["id"].get<std::string>());
      }
    }
  }
  if (!open.empty()) {
    return "An assistant message with 'tool_calls' must be followed by tool messages responding to each "
           "'tool_call_id'.";
  }
  return std::nullopt;
}

}  // namespace

// Kept apart from the server object so that the route handlers can refer to it weakly. The mutex
// guards the replies, the responder and the page; the options are set before the first route is
// added and are read without it.
struct ChatCompletionsTestServer::State {
  Options options;
  mutable std::mutex mutex;
  std::deque<TestResponse> replies;
  Responder responder;
  TestResponse resultsPage = TestResponse::bytes("", "text/html; charset=utf-8");
};

ChatCompletionsTestServer::ChatCompletionsTestServer() : ChatCompletionsTestServer(Options{}) {}

ChatCompletionsTestServer::ChatCompletionsTestServer(Options options)
    : state_(std::make_shared<State>()), http_(options.transport, options.port) {
  // Moved only here, because the initializer of `http_` still reads the transport and port from
  // the parameter.
  state_->options = std::move(options);
  const std::weak_ptr<State> weak = state_;
  http_.route("POST", std::string(completionsPath), [weak](const RecordedRequest& request) -> TestResponse {
    const auto state = weak.lock();
    if (!state) return TestResponse::withStatus(503);
    const auto type = request.header("Content-Type");
    // Compares the beginning only, so "application/json; charset=utf-8" passes too.
    if (!type || type->rfind("application/json", 0) != 0) {
      return errorReply(400, "The request needs 'Content-Type: application/json'.", "invalid_request_error");
    }
    const auto authorization = request.header("Authorization");
    // `acceptKeyless` excuses a missing header, not a wrong one: a header that is sent must still
    // match. An empty configured key turns the check off.
    const bool keyless = !authorization && state->options.acceptKeyless;
    if (!state->options.key.empty() && !keyless && authorization != "Bearer " + state->options.key) {
      return errorReply(401, "Incorrect API key provided.", "invalid_request_error");
    }
    Json body;
    try {
      body = Json::parse(request.body);
    } catch (const Json::exception&) {
      return errorReply(400, "The body is not valid JSON.", "invalid_request_error");
    }
    // Comes before the queue is touched, so a refused request leaves the next scripted reply in
    // place for the following one.
    if (const auto why = refusal(body)) return errorReply(400, *why, "invalid_request_error");
    Responder responder;
    {
      std::lock_guard lock(state->mutex);
      if (!state->replies.empty()) {
        auto next = std::move(state->replies.front());
        state->replies.pop_front();
        return next;
      }
      // Copied under the lock but called after its release, so a responder can itself call `reply`
      // or `setResponder` without deadlocking on the mutex.
      responder = state->responder;
    }
    if (responder) return responder(body, request);
    return errorReply(503, "No scripted reply.", "server_error");
  });
  const auto page = [weak](const RecordedRequest&) -> TestResponse {
    const auto state = weak.lock();
    if (!state) return TestResponse::withStatus(503);
    std::lock_guard lock(state->mutex);
    return state->resultsPage;
  };
  http_.route("GET", std::string(resultsPath), page);
  http_.route("POST", std::string(resultsPath), page);
}

// Stops the HTTP server before the members that its handlers use are destroyed.
ChatCompletionsTestServer::~ChatCompletionsTestServer() { http_.stop(); }

std::string ChatCompletionsTestServer::baseURL() const {
  auto url = http_.url("/");
  // Drops the final slash, since the client appends a path that begins with one.
  url.pop_back();
  return url;
}

const std::string& ChatCompletionsTestServer::certificatePEM() const { return http_.certificatePEM(); }
const ChatCompletionsTestServer::Options& ChatCompletionsTestServer::options() const { return state_->options; }

void ChatCompletionsTestServer::reply(TestResponse response) {
  std::lock_guard lock(state_->mutex);
  // Replies are used up in the order given, one per accepted request, and go ahead of the
  // responder.
  state_->replies.push_back(std::move(response));
}

void ChatCompletionsTestServer::replyText(std::string content) { reply(TestResponse::json(answerBody(content))); }

void ChatCompletionsTestServer::replyCalls(std::vector<Call> calls, std::optional<std::string> content) {
  reply(TestResponse::json(callsBody(calls, content)));
}

void ChatCompletionsTestServer::setResponder(Responder responder) {
  std::lock_guard lock(state_->mutex);
  state_->responder = std::move(responder);
}

std::size_t ChatCompletionsTestServer::pendingReplies() const {
  std::lock_guard lock(state_->mutex);
  // Zero at the end of a test means that the scripted replies have all been taken.
  return state_->replies.size();
}

std::string ChatCompletionsTestServer::answerBody(std::string_view content) {
  const Json body = {{"id", "chatcmpl-fake"},
                     {"object", "chat.completion"},
                     {"model", "gpt-4.1-mini"},
                     {"choices",
                      Json::array({{{"index", 0},
                                    {"message", {{"role", "assistant"}, {"content", content}, {"refusal", nullptr}}},
                                    {"finish_reason", "stop"}}})},
                     {"usage", {{"prompt_tokens", 1}, {"completion_tokens", 1}, {"total_tokens", 2}}}};
  return body.dump();
}

std::string ChatCompletionsTestServer::callsBody(const std::vector<Call>& calls, std::optional<std::string_view> content) {
  Json written = Json::array();
  for (const auto& call : calls) {
    written.push_back({{"id", call.id},
                       {"type", "function"},
                       {"function", {{"name", call.name}, {"arguments", call.arguments}}}});
  }
  Json message = {{"role", "assistant"}};
  // Without content the member is written as null, not left out; `ChatMessage::decode` reads that
  // as the empty text.
  message["content"] = content ? Json(*content) : Json(nullptr);
  message["tool_calls"] = std::move(written);
  const Json body = {{"id", "chatcmpl-fake"},
                     {"object", "chat.completion"},
                     {"choices", Json::array({{{"index", 0}, {"message", message}, {"finish_reason", "tool_calls"}}})}};
  return body.dump();
}

void ChatCompletionsTestServer::setResultsPage(TestResponse page) {
  std::lock_guard lock(state_->mutex);
  state_->resultsPage = std::move(page);
}

std::vector<Json> ChatCompletionsTestServer::completionBodies() const {
  std::vector<Json> bodies;
  for (const auto& request : http_.requests()) {
    if (request.path != completionsPath) continue;
    try {
      bodies.push_back(Json::parse(request.body));
    } catch (const Json::exception&) {
      // A body that does not parse keeps its place as null, so later bodies do not shift to a
      // lower index.
      bodies.emplace_back(nullptr);
    }
  }
  return bodies;
}

std::size_t ChatCompletionsTestServer::completionCount() const { return http_.requestCount(completionsPath); }
std::vector<RecordedRequest> ChatCompletionsTestServer::requests() const { return http_.requests(); }
HttpTestServer& ChatCompletionsTestServer::http() { return http_; }

}  // namespace Platform
