#pragma once

// Before any Qt header: Qt defines `emit` as a macro, and asio has a member of that name.
#include "platform/Concurrency/Asio.hpp"
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include <chrono>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAIToolExecutor/OpenAIToolExecutor.hpp"
#include "platform/Base/Json.hpp"
#include "platform/ChatCompletions/ChatCompletionsClient.hpp"
#include "platform/ChatCompletionsTestServer/ChatCompletionsTestServer.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Feature/RunUntilEnded.hpp"
#include "platform/Keychain/InMemoryKeychain.hpp"
#include "platform/Keychain/KeychainKey.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace Vorna::Testing {

// A tool whose call the test gives.
class ScriptedTool final : public OpenAITool {
 public:
  using Body = std::function<Platform::Async<std::string>(Platform::Json)>;
  ScriptedTool(std::string name, Body body) : OpenAITool(std::move(name), "A scripted tool.", "Working…"), body_(std::move(body)) {}
  Platform::JSONValue parameters() const override {
    return Platform::JSONValue::object({{"type", Platform::JSONValue::string("object")},
                                        {"properties", Platform::JSONValue::object({})}});
  }
  Platform::Async<std::string> call(Platform::Json arguments) const override { return body_(std::move(arguments)); }

 private:
  Body body_;
};

// Holds the fake's replies until the test opens it (or 20 s pass), so the order in which concurrent
// requests end is the test's, however slow the machine. It opens when it goes.
class Gate {
 public:
  Gate() = default;
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;
  ~Gate() { open(); }

  void open() {
    if (!opened_.exchange(true)) promise_.set_value();
  }
  // For the fake's responder: returns once the gate is open.
  std::function<void()> waiter() const {
    return [future = future_] { (void)future.wait_for(std::chrono::seconds(20)); };
  }

 private:
  std::promise<void> promise_;
  std::shared_future<void> future_ = promise_.get_future().share();
  std::atomic<bool> opened_{false};
};

inline Platform::Async<std::string> echo(Platform::Json arguments) { co_return arguments.dump(); }

class RecordingMemoryClient final : public AIMemoryFirestoreClient {
 public:
  Platform::Async<void> saveMemory(std::string memory) const override {
    std::lock_guard lock(mutex);
    saved.push_back(std::move(memory));
    co_return;
  }
  mutable std::mutex mutex;
  mutable std::vector<std::string> saved;
};

class RecordingChatClient final : public AIChatFirestoreClient {
 public:
  Platform::Async<void> saveThread(AIChatThread thread) const override {
    std::lock_guard lock(mutex);
    saved.push_back(std::move(thread));
    co_return;
  }
  mutable std::mutex mutex;
  mutable std::vector<AIChatThread> saved;
};

// An executor over a local fake service, the test's loop, clock and pinned date, an in-memory
// keyring holding the fake's key, a fresh data folder and recording cloud clients.
class OpenAIExecutorTest : public Platform::FeatureTest {
 protected:
  OpenAIExecutorTest() {
    loadEnglishStrings();
    storeKey("vorna-fake-assistant");
    auto values = Platform::DependencyValues::processDefault();
    values.set<Platform::KeychainKey>(keychain);
    auto firestore = std::make_shared<FirestoreClient>();
    firestore->aiMemoryClient = memoryClient;
    firestore->aiChatClient = chatClient;
    values.set<FirestoreClientKey>(std::shared_ptr<const FirestoreClient>(firestore));
    Platform::DependencyValues::setProcessDefault(values);
    client->idleTimeout = std::chrono::seconds(10);
  }

  std::shared_ptr<OpenAIToolExecutor> makeExecutor(OpenAIToolTable table = {}, ToolLoopConfig config = {}) {
    OpenAIToolExecutor::Environment environment{
        .client = client,
        .settings = [url = server.baseURL(), address = serviceAddress] {
          AssistantServiceSettings settings;
          settings.assistantServiceURL = address.empty() ? url : address;
          return settings;
        },
        .makeTools = [table] { return table; },
    };
    return std::make_shared<OpenAIToolExecutor>(std::move(environment), config);
  }

  // Runs the operation on the loop until it ends, letting the fake answer meanwhile; when the loop
  // is idle and something sleeps on the test clock, the clock moves by `step`.
  template <class T>
  T run(Platform::Async<T> op, std::chrono::milliseconds step = std::chrono::milliseconds(0)) {
    return Platform::Testing::runUntilEnded(loop, std::move(op), {.clock = clock.get(), .step = step});
  }

  template <class E, class T>
  std::optional<E> failure(Platform::Async<T> op) {
    return Platform::Testing::failureOf<E>([&] { return run(std::move(op)); });
  }

  void storeKey(std::string_view key) {
    keychain->write("openAiKey", std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()));
  }

  static std::vector<Platform::ChatMessage> conversation(std::size_t count) {
    std::vector<Platform::ChatMessage> messages;
    for (std::size_t index = 0; index < count; ++index) {
      messages.push_back({index % 2 == 0 ? "user" : "assistant", "m" + std::to_string(index), std::nullopt,
                          std::nullopt, std::nullopt});
    }
    return messages;
  }

  Platform::SharedTesting::TemporaryHome home;
  std::shared_ptr<Platform::InMemoryKeychain> keychain = std::make_shared<Platform::InMemoryKeychain>();
  std::shared_ptr<RecordingMemoryClient> memoryClient = std::make_shared<RecordingMemoryClient>();
  std::shared_ptr<RecordingChatClient> chatClient = std::make_shared<RecordingChatClient>();
  Platform::ChatCompletionsTestServer server;
  std::shared_ptr<Platform::ChatCompletionsClient> client = std::make_shared<Platform::ChatCompletionsClient>();
  std::string serviceAddress;  // empty: the fake's
  Platform::UUID chat = *Platform::UUID::fromString("6F9619FF-8B86-D011-B42D-00C04FC964FF");
};

}  // namespace Vorna::Testing
