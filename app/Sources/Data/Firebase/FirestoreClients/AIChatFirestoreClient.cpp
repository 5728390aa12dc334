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
#include <mutex>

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

// The newest copy of each user's document this client has received or written: a save replaces
// only a copy this computer has seen.
class ReceivedCopies {
 public:
  void note(const std::string& userID, Platform::Date updatedAt) {
    std::lock_guard lock(mutex_);
    auto& newest = newest_[userID];
    newest = std::max(newest, updatedAt);
  }
  bool has(const std::string& userID, Platform::Date updatedAt) const {
    std::lock_guard lock(mutex_);
    const auto found = newest_.find(userID);
    return found != newest_.end() && updatedAt <= found->second;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Platform::Date> newest_;
};

// The remote thread replaces the local one only when it is newer: an older copy heard late never
// takes back a later local change.
void keepRemoteThread(const AIChatDocument& document, ReceivedCopies& received) {
  received.note(document.userID, document.updatedAt);
  Platform::Shared{SharedKeys::aiChatThread}.withLock([&document](AIChatThread& local) {
    if (document.updatedAt <= local.updatedAt) return;
    local = document.thread(local.id);
  });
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

class LiveAIChatClient final : public AIChatFirestoreClient {
 public:
  Platform::Async<void> saveThread(AIChatThread thread) const override {
    auto asking = gatedChatUser();
    const auto userID = co_await std::move(asking);
    if (!userID) co_return;
    auto loading = chatAuthClient()->recoveryCode();
    const auto code = co_await std::move(loading);
    if (!code) throw FirestoreError(FirestoreError::Code::noRecoveryCode);
    // A conversation in the cloud that this computer has not received (another computer's, or one
    // written since) is joined, never replaced: the local thread takes it in, and both go up.
    auto remoteReading = readDocument(*userID, *code, logger_);
    if (const auto remote = co_await std::move(remoteReading); remote && !received_->has(*userID, remote->updatedAt)) {
      received_->note(*userID, remote->updatedAt);
      Platform::Shared{SharedKeys::aiChatThread}.withLock([&](AIChatThread& local) {
        local = local.joining(remote->thread(local.id));
        thread = thread.joining(local);
      });
    }
    auto document = AIChatDocument::of(thread, *userID);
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
    // As the document holds it: the date read back from it compares equal.
    received_->note(*userID, Platform::Cloud::Timestamp::fromDate(thread.updatedAt).date());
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
    keepRemoteThread(document, *received_);
  }

  Platform::Async<std::optional<Platform::Cloud::Registration>> startListening() const override {
    auto asking = gatedChatUser();
    const auto userID = co_await std::move(asking);
    if (!userID) co_return std::nullopt;
    const auto database = CloudDocuments::database();
    auto queue = std::make_shared<SerialChangeQueue>();
    const Platform::Logger logger = logger_;
    const auto received = received_;
    co_return database->listen(
        Platform::Cloud::DocPath(chatsCollection, *userID),
        [queue, logger, received](const Platform::Cloud::DocumentSnapshot* snapshot, const Platform::Cloud::CloudError* error) {
          if (CloudDocuments::listenerClosedHere(error, chatsCollection)) return;
          if (error) {
            logger.error("Error fetching ai chat: {}", Platform::priv(std::string(error->what())));
            return;
          }
          if (!snapshot || !snapshot->exists || snapshot->hasPendingWrites) return;
          queue->push([fields = snapshot->fields, logger, received]() -> Platform::Async<void> {
            try {
              auto document = AIChatDocument::decode(fields);
              auto loading = chatAuthClient()->recoveryCode();
              const auto code = co_await std::move(loading);
              if (!code) throw FirestoreError(FirestoreError::Code::noRecoveryCode);
              document.decryptFields(*code);
              keepRemoteThread(document, *received);
            } catch (const std::exception& failure) {
              logger.error("Error handling ai chat snapshot: {}", Platform::priv(std::string(failure.what())));
            }
          });
        });
  }

 private:
  Platform::Logger logger_{"AIChatFirestoreClient"};
  std::shared_ptr<ReceivedCopies> received_ = std::make_shared<ReceivedCopies>();
};

}  // namespace

std::shared_ptr<AIChatFirestoreClient> AIChatFirestoreClient::live() { return std::make_shared<LiveAIChatClient>(); }

}  // namespace Vorna
