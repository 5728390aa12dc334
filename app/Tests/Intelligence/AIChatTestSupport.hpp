/*
 * Gives the chat tests a fixture and doubles for what reaches outside: a chat client that replays
 * set chunks, an applier that records writes and a thread client that keeps what is saved.
 * ChatFeatureTest owns them, and prepare puts them into the dependency values a store is made
 * with. The closures of the chat and the applier point back at the fixture's members, so the
 * fixture must outlive the store. A test sets the doubles' fields before it sends an action and
 * reads them afterwards, while the thread itself lives in shared state.
 */
#pragma once

// Before any Qt header: Qt defines `emit` as a macro, and asio has a member of that name.
#include "platform/Concurrency/Asio.hpp"
// clang-format off
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>
// clang-format on

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClientKey.hpp"
#include "app/Sources/Data/Models/AssistantKeys.hpp"
#include "app/Sources/Intelligence/AIChatFeature.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAIToolExecutor/OpenAIToolExecutor.hpp"
#include "platform/Concurrency/Clock.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Feature/TestStore.hpp"
#include "platform/Keychain/InMemoryKeychain.hpp"
#include "platform/Keychain/KeychainKey.hpp"

namespace Vorna::ChatTesting {

using namespace std::chrono_literals;

// saveThread is const in the interface, so the mutex and the list it fills are mutable. Both
// methods lock, so the count can be read while another thread saves.
class RecordingThreadClient final : public AIChatFirestoreClient {
 public:
  Platform::Async<void> saveThread(AIChatThread thread) const override {
    std::lock_guard lock(mutex);
    saved.push_back(std::move(thread));
    co_return;
  }
  std::size_t count() const {
    std::lock_guard lock(mutex);
    return saved.size();
  }
  mutable std::mutex mutex;
  mutable std::vector<AIChatThread> saved;
};

// The chat client the test scripts: the chunks of the next answer, then maybe a failure. No pauses.
struct ScriptedChat {
  std::vector<std::string> chunks;
  // Null lets the answer end normally.
  std::exception_ptr failure;
  std::vector<std::pair<Platform::UUID, std::string>> asked;

  AIChatClient client() {
    AIChatClient made;
    // Chunks and failure are read when the stream is asked for, so a test may set them after the
    // client was handed out. The captured pointer means this object must not move.
    made.stream = [this](Platform::UUID chatID, std::string text, AIChatClient::OnChunk onChunk) {
      asked.emplace_back(chatID, text);
      return replay(chunks, failure, std::move(onChunk));
    };
    return made;
  }
  // Takes copies, so a test can script the next answer without disturbing one that is still being
  // replayed.
  static Platform::Async<void> replay(std::vector<std::string> chunks, std::exception_ptr failure,
                                      AIChatClient::OnChunk onChunk) {
    for (auto& chunk : chunks) onChunk(std::move(chunk));
    // The failure comes after the chunks: two chunks and a failure give two calls of onChunk and
    // then the exception.
    if (failure) std::rethrow_exception(failure);
    co_return;
  }
};

// The applier of the review: it writes each proposal once (a change already in place counts as
// applied, as the real one does), may take a second on the test clock, and may fail.
struct RecordingApplier {
  // A test may add an entry itself to act out a change that is already in place.
  std::map<Platform::UUID, int> writes;
  // An id fails once: apply takes it out as it throws, so a retry succeeds.
  std::set<Platform::UUID> failing;
  Platform::Duration delay{0};

  Platform::Async<void> apply(AIChangeProposal proposal) {
    // With no delay the clock is left alone, and the test need not advance it.
    if (delay.count() > 0) {
      auto clock = Platform::Dependency<Platform::ContinuousClockKey>{}();
      auto sleeping = clock->sleep(delay);
      co_await std::move(sleeping);
    }
    // Thrown after the delay and before the entry is made, so a failed apply leaves no write
    // behind.
    if (failing.erase(proposal.id) > 0) throw std::runtime_error("The project is gone.");
    if (!writes.contains(proposal.id)) writes[proposal.id] = 1;
  }

  // Works through the ids one at a time and returns one outcome for each, in the order given.
  Platform::Async<std::vector<AIChangeApplier::PendingOutcome>> applyAll(std::vector<Platform::UUID> ids) {
    std::vector<AIChangeApplier::PendingOutcome> outcomes;
    for (const auto& id : ids) {
      // Read again for each id, because a proposal can leave the list while an earlier one is
      // being written.
      const auto pending = Platform::Shared(AIChangeProposalKeys::pendingAIChangeProposals).value();
      const auto* proposal = pending.find(id);
      // The claim is tried only for a proposal that is still pending, so a missing id leaves no
      // claim to give back.
      if (!proposal || !AIChangeApplier::claim(id)) {
        outcomes.push_back({id, AIChangeApplier::PendingOutcome::Kind::skipped, ""});
        continue;
      }
      try {
        auto applying = apply(*proposal);
        co_await std::move(applying);
        // Comes after the write, so a proposal that failed stays in the list.
        AIChangeApplier::removePending(id);
        // Held, as the live applier holds it, until the review marks the block.
        outcomes.push_back({id, AIChangeApplier::PendingOutcome::Kind::applied, ""});
      } catch (const std::exception& error) {
        outcomes.push_back({id, AIChangeApplier::PendingOutcome::Kind::failed, error.what()});
        // A failed proposal gives its claim back at once, or a retry could not claim it.
        AIChangeApplier::release(id);
      }
    }
    co_return outcomes;
  }

  AIChatApplier value() {
    return {.apply = [this](AIChangeProposal proposal) { return apply(std::move(proposal)); },
            .applyAllPending = [this](std::vector<Platform::UUID> ids) { return applyAll(std::move(ids)); }};
  }
};

class ChatFeatureTest : public Platform::FeatureTest {
 public:
  static constexpr auto now = Platform::FeatureTest::pinnedDate;

 public:
  inline static const Platform::UUID threadID = *Platform::UUID::fromString("7A1B2C3D-0000-4000-8000-00000000AAAA");

  ChatFeatureTest() {
    Platform::Shared(SharedKeys::aiChatThread).set(AIChatThread(threadID, {}, std::nullopt, now, now));
    firestore->aiChatClient = cloud;
    // Without a key the chat asks to be set up, so the fixture stores one for the tests that send
    // messages.
    storeKey();
  }

  void storeKey() {
    const std::string_view key = "sk-test";
    keychain->write("openAiKey", std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()));
  }

  std::shared_ptr<OpenAIToolExecutor> makeExecutor() {
    OpenAIToolExecutor::Environment environment{
        .client = nullptr, .settings = [] { return AssistantServiceSettings{}; }, .makeTools = [] { return OpenAIToolTable{}; }};
    return std::make_shared<OpenAIToolExecutor>(std::move(environment));
  }

  // The chat and applier go in as closures over the members, so later changes to those members
  // take effect in a running store.
  void prepare(Platform::DependencyValues& values) {
    values.set<AIChatClientKey>(chat.client());
    values.set<OpenAIToolExecutorKey>(executor);
    values.set<AIChatApplierKey>(applier.value());
    values.set<AIChatThreadSaverKey>(saver);
    values.set<FirestoreClientKey>(std::shared_ptr<const FirestoreClient>(firestore));
    values.set<Platform::KeychainKey>(keychain);
  }

  Platform::TestStore<AIChatFeature> makeStore(AIChatFeature::State initial = {}) {
    return testStore<AIChatFeature>(std::move(initial), [this](auto& values) { prepare(values); });
  }

  AIChatThread thread() const { return Platform::Shared(SharedKeys::aiChatThread).value(); }
  // Replaces only the messages; the thread's id and dates stay as the constructor set them.
  void setMessages(std::vector<AIChatMessage> messages) {
    Platform::Shared(SharedKeys::aiChatThread).withLock([&](AIChatThread& t) { t.messages = std::move(messages); });
  }

  ScriptedChat chat;
  RecordingApplier applier;
  std::shared_ptr<OpenAIToolExecutor> executor = makeExecutor();
  std::shared_ptr<AIChatThreadSaver> saver = std::make_shared<AIChatThreadSaver>();
  std::shared_ptr<RecordingThreadClient> cloud = std::make_shared<RecordingThreadClient>();
  std::shared_ptr<FirestoreClient> firestore = std::make_shared<FirestoreClient>();
  std::shared_ptr<Platform::InMemoryKeychain> keychain = std::make_shared<Platform::InMemoryKeychain>();
};

}  // namespace Vorna::ChatTesting
