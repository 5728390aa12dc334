/*
 * Keeps the assistant's memory text in step between the shared local value and the user's one
 * cloud document. Every path first passes gatedMemoryUser, which yields no user while sync is off,
 * and needs the recovery code before it seals or opens text. Saving writes the sealed document and
 * then clears the user's others. The full pull goes through fetchMemory, while the listener
 * decodes each change in a queued job; both end in keepMemoryText, which replaces the local text.
 */
#include "app/Sources/Data/Firebase/FirestoreClients/AIMemoryFirestoreClient.hpp"

#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/AIMemoryDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/CloudDocuments.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreError.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreHelper.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/SerialChangeQueue.hpp"
#include "app/Sources/Data/Models/AssistantKeys.hpp"
#include "platform/Cloud/Database.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

constexpr const char* memoriesCollection = "aiMemories";

std::shared_ptr<const FirebaseAuthClient> memoryAuthClient() { return Platform::Dependency<FirebaseAuthClientKey>{}(); }

// The sync switch is checked first, so with sync off the auth client is not asked at all. Callers
// treat both kinds of none alike and stop quietly.
Platform::Async<std::optional<std::string>> gatedMemoryUser() {
  if (!FirestoreHelper::isCloudSyncEnabled()) co_return std::nullopt;
  auto asking = memoryAuthClient()->currentUserID();
  co_return co_await std::move(asking);
}

void keepMemoryText(std::string text) {
  Platform::Shared{SharedKeys::aiStaticUserMemory}.withLock([&text](std::string& memory) { memory = std::move(text); });
}

class LiveAIMemoryClient final : public AIMemoryFirestoreClient {
 public:
  Platform::Async<void> saveMemory(std::string memory) const override {
    auto asking = gatedMemoryUser();
    const auto userID = co_await std::move(asking);
    if (!userID) co_return;
    const Platform::Date now = Platform::Dependency<Platform::DateKey>{}()();
    // The user id serves as document id and as owner, so repeated saves land on the same document.
    // The text is still plain here, hence the false flag that lets encrypt do its work.
    AIMemoryDocument document{*userID, *userID, std::move(memory), now, now, false};
    auto loading = memoryAuthClient()->recoveryCode();
    const auto code = co_await std::move(loading);
    // Thrown before anything is written: without a code the plain text must not reach the cloud.
    if (!code) throw FirestoreError(FirestoreError::Code::noRecoveryCode);
    document.encrypt(*code);
    const auto database = CloudDocuments::database();
    auto writing = database->set(Platform::Cloud::DocPath(memoriesCollection, *userID), document.encode(),
                                 Platform::Cloud::SetOptions{.merge = true});
    // Awaited before the cleanup starts, so a failed write throws here and leaves the user's other
    // documents untouched.
    co_await std::move(writing);
    // One document per user: any other of the user's documents goes.
    auto cleaning = CloudDocuments::deleteOtherDocuments(memoriesCollection, *userID);
    co_await std::move(cleaning);
  }

  Platform::Async<std::optional<std::string>> fetchMemory() const override {
    auto asking = gatedMemoryUser();
    const auto userID = co_await std::move(asking);
    if (!userID) co_return std::nullopt;
    const auto database = CloudDocuments::database();
    // Asks by owner, not by document path, so a document stored under another id is found too. If
    // there are several, the first one returned is used.
    auto reading = database->get(CloudDocuments::ownedBy(memoriesCollection, *userID));
    const auto snapshot = co_await std::move(reading);
    // Leaves before the recovery code is loaded, so a user without a document gets none and not a
    // noRecoveryCode error.
    if (snapshot.documents.empty()) co_return std::nullopt;
    auto document = AIMemoryDocument::decode(snapshot.documents.front().fields);
    auto loading = memoryAuthClient()->recoveryCode();
    const auto code = co_await std::move(loading);
    if (!code) throw FirestoreError(FirestoreError::Code::noRecoveryCode);
    // Does nothing when the document is marked as not encrypted; its content is then returned as
    // stored.
    document.decrypt(*code);
    co_return document.content;
  }

  Platform::Async<void> syncMemories() const override {
    auto fetching = fetchMemory();
    // None leaves the local text alone, but a stored empty text is still a value and replaces it.
    if (auto text = co_await std::move(fetching)) keepMemoryText(std::move(*text));
  }

  Platform::Async<std::optional<Platform::Cloud::Registration>> startListening() const override {
    auto asking = gatedMemoryUser();
    const auto userID = co_await std::move(asking);
    if (!userID) co_return std::nullopt;
    const auto database = CloudDocuments::database();
    // The callback shares ownership of the queue and holds its own copy of the logger, so neither
    // depends on this coroutine or on the client object staying alive.
    auto queue = std::make_shared<SerialChangeQueue>();
    const Platform::Logger logger = logger_;
    co_return database->listen(
        CloudDocuments::ownedBy(memoriesCollection, *userID),
        [queue, logger](const Platform::Cloud::QuerySnapshot* snapshot, const Platform::Cloud::CloudError* error) {
          if (CloudDocuments::listenerClosedHere(error, memoriesCollection)) return;
          if (error) {
            logger.error("Error fetching ai memory: {}", Platform::priv(std::string(error->what())));
            return;
          }
          if (!snapshot) return;
          for (const auto& change : snapshot->changes) {
            // A removed document never replaces the local text; this device's own pending write
            // is not applied back.
            if (change.type == Platform::Cloud::DocumentChange::Type::removed || change.document.hasPendingWrites) continue;
            // The fields are copied into the job because the snapshot is only lent to the callback
            // and the job may run after it has returned.
            queue->push([fields = change.document.fields, logger]() -> Platform::Async<void> {
              try {
                auto document = AIMemoryDocument::decode(fields);
                auto loading = memoryAuthClient()->recoveryCode();
                const auto code = co_await std::move(loading);
                if (!code) throw FirestoreError(FirestoreError::Code::noRecoveryCode);
                document.decrypt(*code);
                // The last step of the job: a failed decode, a missing code or a failed decryption
                // jumps to the handler below and leaves the local text as it was.
                keepMemoryText(std::move(document.content));
              } catch (const std::exception& failure) {
                logger.error("Error handling ai memory diff: {}", Platform::priv(std::string(failure.what())));
              }
            });
          }
        });
  }

 private:
  Platform::Logger logger_{"AIMemoryFirestoreClient"};
};

}  // namespace

// The base form answers none without asking the cloud.
Platform::Async<std::optional<std::string>> AIMemoryFirestoreClient::fetchMemory() const { co_return std::nullopt; }

std::shared_ptr<AIMemoryFirestoreClient> AIMemoryFirestoreClient::live() { return std::make_shared<LiveAIMemoryClient>(); }

}  // namespace Vorna
