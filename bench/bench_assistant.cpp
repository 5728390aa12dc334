// One assistant answer of eight rounds against the local fake chat-completions service on
// 127.0.0.1, which answers at once: rounds 1 to 7 ask for two project fetches (over 20 projects),
// round 8 answers. Each request carries the system messages, 50 transcript messages, the user's
// text and the twelve real tool declarations. The reference, taking turns with it, posts the same
// eight request bodies with a plain HTTP client and reads the replies as bytes; the goal is the
// tool loop's round at most 1.5 times the reference's, with 500- and with 2,000-character
// messages.

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/Sources/Data/Models/AssistantServiceSettings.hpp"
#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAIToolTable.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAIToolExecutor/OpenAIToolExecutor.hpp"
#include "bench/BenchGoal.hpp"
#include "bench/BenchHome.hpp"
#include "bench/PairedRatio.hpp"
#include "platform/Base/Json.hpp"
#include "platform/ChatCompletions/ChatCompletionsClient.hpp"
#include "platform/ChatCompletionsTestServer/ChatCompletionsTestServer.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/HttpTestServer/AwaitBlocking.hpp"
#include "platform/Shared/Shared.hpp"

namespace {

using Platform::ChatCompletionsTestServer;
using Platform::Json;

constexpr int toolRounds = 7;

// Two project fetches while fewer than seven rounds of calls came back, else the answer. The
// arguments differ from call to call, so that no run of identical calls ends the loop early.
Platform::TestResponse reply(const Json& body) {
  int rounds = 0;
  for (const auto& message : body["messages"]) {
    if (message.value("role", "") == "assistant" && message.contains("tool_calls")) ++rounds;
  }
  if (rounds >= toolRounds) return Platform::TestResponse::json(ChatCompletionsTestServer::answerBody("Here is the plan."));
  const std::string round = std::to_string(rounds + 1);
  return Platform::TestResponse::json(ChatCompletionsTestServer::callsBody(
      {{"call_" + round + "a", "fetchProjectsTool", R"({"limit":)" + std::to_string(50 + rounds) + "}"},
       {"call_" + round + "b", "fetchProjectsTool", R"({"searchTerm":"Project","limit":)" + std::to_string(60 + rounds) + "}"}}));
}

void storeProjects() {
  Platform::IdentifiedArray<ZelCore::Project> projects;
  for (int i = 0; i < 20; ++i) {
    projects.append(ZelCore::Project(i % 3 == 0 ? "A1" : "", false, "#3366CC", std::nullopt, "", "folder",
                                     "P" + std::to_string(i), i, false, false, "", {}, "Project " + std::to_string(i)));
  }
  Platform::Shared(Vorna::SharedKeys::allProjects).set(projects);
}

// 80 messages (the executor sends the last 50) of `length` characters each, taking turns.
std::vector<Platform::ChatMessage> transcript(std::size_t length) {
  std::vector<Platform::ChatMessage> messages;
  for (int i = 0; i < 80; ++i) {
    std::string text = (i % 2 == 0 ? "Could you look at project " : "Project ") + std::to_string(i) + " ";
    while (text.size() < length) text += "and plan the week around the garden work, ";
    text.resize(length);
    messages.push_back({.role = i % 2 == 0 ? "user" : "assistant", .content = std::move(text), .name = {}, .toolCallId = {}, .toolCalls = {}});
  }
  return messages;
}

class AssistantLoop {
 public:
  explicit AssistantLoop(std::size_t length) : messages_(transcript(length)), text_(messages_.front().content) {
    fake_.setResponder([](const Json& body, const Platform::RecordedRequest&) { return reply(body); });
    const auto settings = *Vorna::AssistantServiceSettings::forFakeService(fake_.baseURL());
    Vorna::OpenAIToolExecutor::Environment environment{
        .client = client_,
        .settings = [settings] { return settings; },
        .makeTools = [client = client_, settings] { return Vorna::makeOpenAITools(client, [settings] { return settings; }); },
    };
    executor_ = std::make_shared<Vorna::OpenAIToolExecutor>(std::move(environment));
  }

  // One answer, timed; the transcript is seeded again first, outside the timing.
  double answer() {
    run(executor_->restoreSession(chat_, messages_, std::nullopt));
    const auto before = fake_.completionCount();
    const double ms = VornaBench::timedMs([this] {
      if (run(executor_->respond(chat_, text_)) != "Here is the plan.") throw std::runtime_error("an unexpected answer");
    });
    if (fake_.completionCount() - before != toolRounds + 1) throw std::runtime_error("not eight rounds");
    return ms;
  }

  // The bodies of the last answer's eight requests.
  std::vector<std::string> lastBodies() const {
    std::vector<std::string> bodies;
    for (const auto& request : fake_.requests()) {
      if (request.path == ChatCompletionsTestServer::completionsPath) bodies.push_back(request.body);
    }
    bodies.erase(bodies.begin(), bodies.end() - (toolRounds + 1));
    return bodies;
  }

  std::string url() const { return fake_.baseURL() + std::string(ChatCompletionsTestServer::completionsPath); }

 private:
  template <class T>
  T run(Platform::Async<T> op) {
    auto task = Platform::spawn(loop_.executor(), std::move(op));
    while (!task.isFinished()) {
      if (loop_.runUntilIdle() == 0) std::this_thread::yield();
    }
    return task.resultNow();
  }

  Platform::TestMainLoop loop_;
  ChatCompletionsTestServer fake_;
  std::shared_ptr<Platform::ChatCompletionsClient> client_ = std::make_shared<Platform::ChatCompletionsClient>();
  std::shared_ptr<Vorna::OpenAIToolExecutor> executor_;
  const Platform::UUID chat_ = Platform::UUID::fromString("7A1B3C4D-0000-4000-8000-000000000001").value();
  const std::vector<Platform::ChatMessage> messages_;
  const std::string text_;
};

// The same bodies posted one after the other, the replies read as bytes.
double reference(Platform::HttpClient& http, const std::string& url, const std::vector<std::string>& bodies) {
  return VornaBench::timedMs([&] {
    std::size_t bytes = 0;
    for (const auto& body : bodies) {
      Platform::HttpRequest request;
      request.method = "POST";
      request.url = url;
      request.headers.add("Content-Type", "application/json");
      request.bearerToken = std::string(Vorna::AssistantServiceSettings::fakeKey);
      request.body = body;
      bytes += Platform::Testing::awaitBlocking(http.send(std::move(request))).body.size();
    }
    if (bytes == 0) throw std::runtime_error("no reply");
  });
}

void measure(std::size_t length) {
  AssistantLoop loop(length);
  (void)loop.answer();
  const auto bodies = loop.lastBodies();
  std::size_t sent = 0;
  for (const auto& body : bodies) sent += body.size();
  std::printf("%zu-character messages: eight requests of %zu bytes in all\n", length, sent);
  Platform::HttpClient http;
  const auto paired = VornaBench::timeInPairs(
      15, [&] { return loop.answer(); }, [&] { return reference(http, loop.url(), bodies); });
  paired.print(("answer of 8 rounds, " + std::to_string(length) + "-char messages").c_str());
  std::printf("per round: ours %.3f ms, reference %.3f ms\n", paired.oursMedian() / (toolRounds + 1),
              paired.referenceMedian() / (toolRounds + 1));
  VornaBench::reportGoal("assistant-loop-round-" + std::to_string(length) + "-char-messages", paired.medianRatio(), "x", 1.5);
}

}  // namespace

int main() {
  const VornaBench::TemporaryHome home;
  Platform::DependencyValues::setProcessDefault(Platform::DependencyValues::base(Platform::DependencyValues::Mode::live));
  Vorna::loadEnglishStrings();
  storeProjects();
  try {
    measure(500);
    measure(2000);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_assistant: %s\n", error.what());
    return 1;
  }
  return 0;
}
