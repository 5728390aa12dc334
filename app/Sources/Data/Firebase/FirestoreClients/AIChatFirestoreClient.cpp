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

// The remote thread replaces the local one only when it is newer: an older copy heard late never
// takes back a later local change.
void keepRemoteThread(const AIChatDocument& document) {
  Platform::Shared{SharedKeys::aiChatThread}.withLock([&document](AIChatThread& local) {
    if (document.updatedAt <= local.updatedAt) return;
    local = document.thread(local.id);
  });
}

class LiveAIChatClient final : public AIChatFirestoreClient {
 public:
  Platform::Async<void> saveThread(AIChatThread thread) const override {
    auto asking = gatedChatUser();
    const auto userID = co_await std::move(asking);
    if (!userID) co_return;
    auto document = AIChatDocument::of(thread, *userID);
    auto loading = chatAuthClient()->recoveryCode();
    const auto code = co_await std::move(loading);
    if (!code) throw FirestoreError(FirestoreError::Code::noRecoveryCode);
    document.encryptFields(*code);
    // A thread too long for one document goes up without its oldest messages; the local thread
    // keeps them.
    std::size_t dropped = 0;
    while (!document.messages.empty() && document.estimatedBytes() > chatDocumentBudget) {
      document.messages.erase(document.messages.begin());
      ++dropped;
    }
    if (dropped > 0) {
      logger_.notice("The uploaded chat leaves out its {} oldest messages to fit one document", Platform::pub(dropped));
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
    keepRemoteThread(document);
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
              keepRemoteThread(document);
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
