#include "app/Sources/Data/Firebase/FirestoreClients/AIChatFirestoreClient.hpp"

#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/AIChatDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/CloudDocuments.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreError.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreHelper.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/SerialChangeQueue.hpp"
#include "app/Sources/Data/Models/AssistantKeys.hpp"
#include "platform/Cloud/Database.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

#include <algorithm>
#include <map>

namespace Vorna {

namespace {

constexpr const char* chatsCollection = "aiChats";
// Below the service's limit for one document (1 MiB less 4 bytes), with room for the estimate.
constexpr std::size_t chatDocumentBudget = 1000 * 1000;

std::shared_ptr<const FirebaseAuthClient> chatAuthClient() { return Platform::Dependency<FirebaseAuthClientKey>{}(); }

Platform::Async<std::optional<std::string>> gatedChatUser() {
  if (!FirestoreHelper::isCloudSyncEnabled()) co_return std::nullopt;
  auto asking = chatAuthClient()->currentUserID();
  co_return co_await std::move(asking);
}

// Leaves out the oldest messages of a sealed document until it fits one document; how many.
std::size_t fitToOneDocument(AIChatDocument& document) {
  std::size_t dropped = 0;
  while (!document.messages.empty() && document.estimatedBytes() > chatDocumentBudget) {
    document.messages.erase(document.messages.begin());
    ++dropped;
  }
  return dropped;
}

// The thread as a save would put it in the cloud: without the oldest messages that do not fit one
// document, its delete time as the document holds it.
AIChatThread uploaded(AIChatThread thread, const std::string& userID, const std::string& code) {
  auto document = AIChatDocument::of(thread, userID);
  document.encryptFields(code);
  const auto dropped = fitToOneDocument(document);
  thread.messages.erase(thread.messages.begin(), thread.messages.begin() + static_cast<std::ptrdiff_t>(dropped));
  if (thread.clearedAt) thread.clearedAt = Platform::Cloud::Timestamp::fromDate(*thread.clearedAt).date();
  return thread;
}

// A copy heard from the cloud joins the local thread, whichever is newer: the join keeps every
// message of both, the decisions made on either, and nothing from before the later delete. Whether
// the cloud's copy lacks something of the local thread that a save would put there (a save of this
// computer that a crossing one of another wrote over), so this computer's must go up again.
bool keepRemoteThread(const AIChatDocument& document, const std::string& code) {
  const auto joined = Platform::Shared{SharedKeys::aiChatThread}.withLock([&document](AIChatThread& local) {
    local = local.joining(document.thread(local.id));
    return local;
  });
  return document.thread(joined.id).lacksAnyOf(uploaded(joined, document.userID, code));
}

// The user's document as this client reads it: decoded and opened, or none when it does not
// exist or cannot be read (a copy this computer cannot open is no conversation it could keep).
Platform::Async<std::optional<AIChatDocument>> readDocument(const std::string& userID, const std::string& code,
                                                            const Platform::Logger& logger) {
  const auto database = CloudDocuments::database();
  auto reading = database->get(Platform::Cloud::DocPath(chatsCollection, userID));
  const auto snapshot = co_await std::move(reading);
  if (!snapshot.exists) co_return std::nullopt;
  try {
    auto document = AIChatDocument::decode(snapshot.fields);
    document.decryptFields(code);
    co_return document;
  } catch (const std::exception& failure) {
    logger.error("The cloud's chat could not be read before the save: {}", Platform::priv(std::string(failure.what())));
    co_return std::nullopt;
  }
}

// The save: the cloud's copy is read and joined first (the local thread takes it in too), so a
// save never drops what another computer wrote that this one has not heard yet.
Platform::Async<void> writeThread(AIChatThread thread, const Platform::Logger& logger) {
  auto asking = gatedChatUser();
  const auto userID = co_await std::move(asking);
  if (!userID) co_return;
  auto loading = chatAuthClient()->recoveryCode();
  const auto code = co_await std::move(loading);
  if (!code) throw FirestoreError(FirestoreError::Code::noRecoveryCode);
  auto remoteReading = readDocument(*userID, *code, logger);
  if (const auto remote = co_await std::move(remoteReading)) {
    Platform::Shared{SharedKeys::aiChatThread}.withLock([&](AIChatThread& local) {
      local = local.joining(remote->thread(local.id));
      thread = thread.joining(local);
    });
  }
  auto document = AIChatDocument::of(thread, *userID);
  document.encryptFields(*code);
  // A thread too long for one document goes up without its oldest messages; the local thread
  // keeps them.
  if (const auto dropped = fitToOneDocument(document); dropped > 0) {
    logger.notice("The uploaded chat leaves out its {} oldest messages to fit one document", Platform::pub(dropped));
  }
  Platform::Cloud::SetOptions options{.merge = true};
  // A cleared summary is deleted from the document, so it does not come back from the merge.
  if (!document.summary) options.deleteFields.push_back("summary");
  const auto database = CloudDocuments::database();
  auto writing = database->set(Platform::Cloud::DocPath(chatsCollection, *userID), document.encode(), options);
  co_await std::move(writing);
  auto cleaning = CloudDocuments::deleteOtherDocuments(chatsCollection, *userID);
  co_await std::move(cleaning);
}

class LiveAIChatClient final : public AIChatFirestoreClient {
 public:
  Platform::Async<void> saveThread(AIChatThread thread) const override {
    auto writing = writeThread(std::move(thread), logger_);
    co_await std::move(writing);
  }

  Platform::Async<void> syncThread() const override {
    auto asking = gatedChatUser();
    const auto userID = co_await std::move(asking);
    if (!userID) co_return;
    const auto database = CloudDocuments::database();
    auto reading = database->get(Platform::Cloud::DocPath(chatsCollection, *userID));
    const auto snapshot = co_await std::move(reading);
    if (!snapshot.exists) co_return;
    auto document = AIChatDocument::decode(snapshot.fields);
    auto loading = chatAuthClient()->recoveryCode();
    const auto code = co_await std::move(loading);
    if (!code) throw FirestoreError(FirestoreError::Code::noRecoveryCode);
    document.decryptFields(*code);
    if (keepRemoteThread(document, *code)) {
      auto writing = writeThread(Platform::Shared{SharedKeys::aiChatThread}.value(), logger_);
      co_await std::move(writing);
    }
  }

  Platform::Async<std::optional<Platform::Cloud::Registration>> startListening() const override {
    auto asking = gatedChatUser();
    const auto userID = co_await std::move(asking);
    if (!userID) co_return std::nullopt;
    const auto database = CloudDocuments::database();
    auto queue = std::make_shared<SerialChangeQueue>();
    const Platform::Logger logger = logger_;
    co_return database->listen(
        Platform::Cloud::DocPath(chatsCollection, *userID),
        [queue, logger](const Platform::Cloud::DocumentSnapshot* snapshot, const Platform::Cloud::CloudError* error) {
          if (CloudDocuments::listenerClosedHere(error, chatsCollection)) return;
          if (error) {
            logger.error("Error fetching ai chat: {}", Platform::priv(std::string(error->what())));
            return;
          }
          if (!snapshot || !snapshot->exists || snapshot->hasPendingWrites) return;
          queue->push([fields = snapshot->fields, logger]() -> Platform::Async<void> {
            try {
              auto document = AIChatDocument::decode(fields);
              auto loading = chatAuthClient()->recoveryCode();
              const auto code = co_await std::move(loading);
              if (!code) throw FirestoreError(FirestoreError::Code::noRecoveryCode);
              document.decryptFields(*code);
              if (keepRemoteThread(document, *code)) {
                auto writing = writeThread(Platform::Shared{SharedKeys::aiChatThread}.value(), logger);
                co_await std::move(writing);
              }
            } catch (const std::exception& failure) {
              logger.error("Error handling ai chat snapshot: {}", Platform::priv(std::string(failure.what())));
            }
          });
        });
  }

 private:
  Platform::Logger logger_{"AIChatFirestoreClient"};
};

}  // namespace

std::shared_ptr<AIChatFirestoreClient> AIChatFirestoreClient::live() { return std::make_shared<LiveAIChatClient>(); }

}  // namespace Vorna
