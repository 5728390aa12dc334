// vorna-fake-assistant [--port N]
//
// Serves the local fake of the assistant's chat-completions service on 127.0.0.1, prints the line
// that points Vorna at it (VORNA_ASSISTANT_SERVICE=http://127.0.0.1:<port>) and runs until Ctrl+C
// or SIGTERM. Each message the user sends plays a few turns: the model asks for a task fetch, then
// proposes a task, then searches the web (the fake serves its own results page), then answers.
// Summaries are answered with a short text and memory extraction with nothing.

#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/Tools/ToolSupport.hpp"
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

Platform::TestResponse answer(const Json& body, std::atomic<int>& turn) {
  const Json messages = body.value("messages", Json::array());
  const bool withTools = body.contains("tools") && body["tools"].is_array() && !body["tools"].empty();
  if (!withTools) {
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
      "I looked at your tasks, proposed a task to plant tulip bulbs (review it above) and found a few pages "
      "on planting tulips in autumn."));
}

}  // namespace

int main(int argc, char** argv) {
  ChatCompletionsTestServer::Options options;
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
    auto turn = std::make_shared<std::atomic<int>>(0);
    fake.setResponder([turn](const Json& body, const Platform::RecordedRequest&) { return answer(body, *turn); });
    std::printf("VORNA_ASSISTANT_SERVICE=%s\n", fake.baseURL().c_str());
    std::printf("Each message plays a task fetch, a task proposal and a web search, then an answer. Ctrl+C stops.\n");
    std::fflush(stdout);
    stopping.wait();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vorna-fake-assistant: %s\n", error.what());
    return 1;
  }
  return 0;
}
