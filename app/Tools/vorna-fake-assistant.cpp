// vorna-fake-assistant [--port N]
//
// Serves the local fake of the assistant's chat-completions service on 127.0.0.1, prints the line
// that points Vorna at it (VORNA_ASSISTANT_SERVICE=http://127.0.0.1:<port>) and runs until Ctrl+C
// or SIGTERM. Each message the user sends plays a few turns: the model asks for a task fetch, then
// proposes a task, then searches the web (the fake serves its own results page), then answers.
// Summaries are answered with a short text and memory extraction with nothing. It also stands in
// for the language model server on this computer: "/v1/models" lists one model, and a request for
// a morning overview's or an event nudge's text (sent without a key) is answered with a JSON title
// and body drawn from the prompt. The follow-up planner's message gets one follow-up for tomorrow.

#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/Tools/ToolSupport.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/ISO8601DateFormatter.hpp"
#include "platform/Base/Json.hpp"
#include "platform/ChatCompletionsTestServer/ChatCompletionsTestServer.hpp"

namespace {

using Platform::ChatCompletionsTestServer;
using Platform::Json;

constexpr std::string_view usage = "usage: vorna-fake-assistant [--port N]\n";

constexpr const char* resultsPage =
    "<html><body>\n"
    "<a rel=\"nofollow\" class=\"result__a\" href=\"https://example.org/tulips\">Planting tulips in autumn</a>\n"
    "<a rel=\"nofollow\" class=\"result__a\" href=\"https://example.org/bulbs\">Bulb depth and spacing</a>\n"
    "<a rel=\"nofollow\" class=\"result__a\" href=\"https://example.org/frost\">When the first frost comes</a>\n"
    "</body></html>\n";

std::string textOf(const Json& message) {
  const auto content = message.find("content");
  return content != message.end() && content->is_string() ? content->get<std::string>() : std::string();
}

// The name of the first call of the last assistant message that asked for tools, or "".
std::string lastCallName(const Json& messages) {
  for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
    if (!it->is_object() || it->value("role", "") != "assistant") continue;
    const auto calls = it->find("tool_calls");
    if (calls == it->end() || !calls->is_array() || calls->empty()) continue;
    const auto& function = (*calls)[0].value("function", Json::object());
    return function.is_object() ? function.value("name", "") : std::string();
  }
  return {};
}

constexpr std::string_view morningOpening = "You need write short, friendly push notification copy to be delivered on ";
constexpr std::string_view nudgeTask = "Write one short push notification for this single upcoming calendar event.";

// The text on the line after `marker` (up to the line's end), or "".
std::string after(const std::string& text, std::string_view marker, std::string_view end = "\n") {
  const auto start = text.find(marker);
  if (start == std::string::npos) return {};
  const auto from = start + marker.size();
  const auto stop = text.find(end, from);
  return text.substr(from, stop == std::string::npos ? std::string::npos : stop - from);
}

std::string notificationText(std::string title, std::string body) {
  return Json{{"title", std::move(title)}, {"body", std::move(body)}}.dump();
}

// The JSON title and body for a morning overview or an event nudge prompt; none for another text.
std::optional<std::string> notificationReply(const std::string& prompt) {
  if (prompt.starts_with(morningOpening)) {
    const std::string weekday = after(prompt, morningOpening, ".");
    const std::string first = after(prompt, "\n  - ");
    return notificationText(
        "Your " + weekday + " at a glance",
        first.empty() ? "A clear day ahead: a good moment to plan the week."
                      : "Start with " + first + ", then take the rest one step at a time.");
  }
  if (prompt.find(nudgeTask) != std::string::npos) {
    const std::string title = after(prompt, "- title: ");
    return notificationText("Coming up: " + title, "Time to get ready for " + title + ".");
  }
  return std::nullopt;
}

constexpr std::string_view planningOpening = "You are planning up to two short follow-up notifications for the user.";
constexpr std::string_view contextMarker = "Context JSON (guidance, limits, user context):\n";

// The follow-up planner's turn: one follow-up at 10:00 local time tomorrow (the context's day
// starts are local midnights, in seconds since 2001), then a short answer once the tool answered.
Platform::TestResponse planFollowUp(const std::string& planning, bool afterTool, const std::string& id) {
  if (afterTool) return Platform::TestResponse::json(ChatCompletionsTestServer::answerBody("Planned one follow-up."));
  const auto marker = planning.find(contextMarker);
  Json envelope = Json::object();
  if (marker != std::string::npos) {
    envelope = Json::parse(planning.substr(marker + contextMarker.size()), nullptr, false);
  }
  const Json* tomorrow = nullptr;
  if (envelope.is_object() && envelope.contains("context") && envelope["context"].is_object()) {
    const auto found = envelope["context"].find("tomorrow");
    if (found != envelope["context"].end() && found->is_object()) tomorrow = &*found;
  }
  if (tomorrow == nullptr || !tomorrow->contains("date") || !(*tomorrow)["date"].is_number()) {
    return Platform::TestResponse::json(ChatCompletionsTestServer::answerBody("Nothing to plan."));
  }
  const Platform::Date at((*tomorrow)["date"].get<double>() + 10 * 3600);
  const Json arguments = {{"title", "A look at tomorrow"},
                          {"body", "Your day is planned; start with the first thing on the list."},
                          {"deliverAtISO8601", Platform::ISO8601DateFormatter().string(at)}};
  return Platform::TestResponse::json(
      ChatCompletionsTestServer::callsBody({{id, "createAiNotificationTool", arguments.dump()}}));
}

// How much of the conversation came with the request: the user's and the assistant's messages
// before the last user message (tool calls and their results left out), so a try by hand sees what
// a restart or a delete left the model.
std::string conversationCount(const Json& messages) {
  std::size_t last = messages.size();
  for (std::size_t i = messages.size(); i > 0; --i) {
    if (messages[i - 1].is_object() && messages[i - 1].value("role", "") == "user") {
      last = i - 1;
      break;
    }
  }
  std::size_t earlier = 0;
  for (std::size_t i = 0; i < last; ++i) {
    const auto& message = messages[i];
    if (!message.is_object() || message.contains("tool_calls")) continue;
    const std::string role = message.value("role", "");
    if (role == "user" || role == "assistant") ++earlier;
  }
  return "(I received " + std::to_string(earlier) + " earlier messages of our conversation.)";
}

Platform::TestResponse answer(const Json& body, std::atomic<int>& turn) {
  const Json messages = body.value("messages", Json::array());
  const bool withTools = body.contains("tools") && body["tools"].is_array() && !body["tools"].empty();
  if (!withTools) {
    if (!messages.empty() && messages.back().is_object()) {
      if (const auto text = notificationReply(textOf(messages.back()))) {
        return Platform::TestResponse::json(ChatCompletionsTestServer::answerBody(*text));
      }
    }
    // The summary step and the memory extraction post without tools.
    for (const auto& message : messages) {
      if (message.is_object() && textOf(message).starts_with("Recent transcript:")) {
        return Platform::TestResponse::json(ChatCompletionsTestServer::answerBody("The user plans their garden work."));
      }
    }
    return Platform::TestResponse::json(ChatCompletionsTestServer::answerBody(""));
  }
  const bool afterTool = !messages.empty() && messages.back().is_object() && messages.back().value("role", "") == "tool";
  const std::string id = "call_" + std::to_string(++turn);
  for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
    if (!it->is_object() || it->value("role", "") != "user") continue;
    const std::string text = textOf(*it);
    if (text.starts_with(planningOpening)) return planFollowUp(text, afterTool, id);
    break;
  }
  if (!afterTool) {
    return Platform::TestResponse::json(ChatCompletionsTestServer::callsBody({{id, "fetchTasksTool", R"({"limit":5})"}}));
  }
  const std::string previous = lastCallName(messages);
  if (previous == "fetchTasksTool") {
    return Platform::TestResponse::json(ChatCompletionsTestServer::callsBody(
        {{id, "createTaskTool", R"({"title":"Plant tulip bulbs","projectID":"inbox","startISO8601":"2030-10-12"})"}}));
  }
  if (previous == "createTaskTool") {
    return Platform::TestResponse::json(
        ChatCompletionsTestServer::callsBody({{id, "webSearchTool", R"({"query":"when to plant tulips","maxResults":3})"}}));
  }
  return Platform::TestResponse::json(ChatCompletionsTestServer::answerBody(
      "I looked at your tasks, proposed a task to plant tulip bulbs (review it below) and found a few pages "
      "on planting tulips in autumn. " + conversationCount(messages)));
}

}  // namespace

int main(int argc, char** argv) {
  ChatCompletionsTestServer::Options options;
  options.acceptKeyless = true;  // the language model server on this computer takes no key
  for (int i = 1; i < argc; i += 2) {
    const std::string_view argument = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    std::optional<long> parsed;
    if (argument == "--port" && (parsed = Vorna::Tools::number(value, 1, 65535))) {
      options.port = static_cast<int>(*parsed);
    } else {
      std::fputs(usage.data(), stderr);
      return 2;
    }
  }

  const Vorna::Tools::StopSignals stopping;

  try {
    ChatCompletionsTestServer fake(options);
    fake.setResultsPage(Platform::TestResponse::bytes(resultsPage, "text/html; charset=utf-8"));
    fake.http().route("GET", "/v1/models",
                      Platform::TestResponse::json(R"({"object":"list","data":[{"id":"fake-local-model","object":"model"}]})"));
    auto turn = std::make_shared<std::atomic<int>>(0);
    fake.setResponder([turn](const Json& body, const Platform::RecordedRequest&) { return answer(body, *turn); });
    std::printf("VORNA_ASSISTANT_SERVICE=%s\n", fake.baseURL().c_str());
    std::printf("Each message plays a task fetch, a task proposal and a web search, then an answer. It also\n"
                "serves the local language model \"fake-local-model\" for the morning texts and nudges. Ctrl+C stops.\n");
    std::fflush(stdout);
    stopping.wait();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vorna-fake-assistant: %s\n", error.what());
    return 1;
  }
  return 0;
}
