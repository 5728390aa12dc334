#include "app/Sources/Data/Sync/SyncCloud.hpp"

#include <optional>
#include <string>

#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/CloudSyncGate.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreError.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

// The engine's cloud steps over the sync gate. While it is closed they do what the full clients
// do: nothing is sent or read, and the two queries that need the gate open say why they cannot
// run. Once it is open this build has no cloud database behind it, so a step fails loudly (the
// pulls, which never throw, log it) rather than pretend the cloud was read.
class GatedSyncCloud final : public SyncCloud {
 public:
  Platform::Async<void> syncTaskGraph() const override { return pull("task graph"); }
  Platform::Async<void> syncFromFirestore() const override { return pull("records"); }

  Platform::Async<void> startCloudSyncListeners() const override { return failWhenOpen(); }
  Platform::Async<void> startAccountListeners() const override {
    const auto auth = Platform::Dependency<FirebaseAuthClientKey>{}();
    auto asking = auth->currentUserID();
    if (co_await std::move(asking)) throw FirestoreError(FirestoreError::Code::unavailable);
  }

  Platform::Async<void> queryCollection(Collection collection) const override {
    if (collection == Collection::projects || collection == Collection::tasks) {
      if (!Platform::Shared{SharedKeys::cloudSync}.value()) throw FirestoreError(FirestoreError::Code::cloudSyncDisabled);
      const auto auth = Platform::Dependency<FirebaseAuthClientKey>{}();
      auto asking = auth->currentUserID();
      if (!co_await std::move(asking)) throw FirestoreError(FirestoreError::Code::userIDNotFound);
    }
    auto opening = failWhenOpen();
    co_await std::move(opening);
  }

  Platform::Async<void> fetchAIServiceKey() const override { return failWhenOpen(); }
  Platform::Async<void> syncLocalStreak() const override { return failWhenOpen(); }

 private:
  static Platform::Async<void> failWhenOpen() {
    auto gate = CloudSyncGate::syncingUserID();
    if (co_await std::move(gate)) throw FirestoreError(FirestoreError::Code::unavailable);
  }

  static Platform::Async<void> pull(std::string what) {
    try {
      auto opening = failWhenOpen();
      co_await std::move(opening);
    } catch (const FirestoreError& error) {
      static const Platform::Logger logger{"Firestore"};
      logger.error("Error syncing {} from the cloud: {}", Platform::pub(what), Platform::priv(std::string(error.what())));
    }
  }
};

}  // namespace

std::string_view rawValue(SyncCloud::Collection collection) {
  switch (collection) {
    case SyncCloud::Collection::areas:
      return "areas";
    case SyncCloud::Collection::projects:
      return "projects";
    case SyncCloud::Collection::sections:
      return "sections";
    case SyncCloud::Collection::tasks:
      return "tasks";
    case SyncCloud::Collection::tags:
      return "tags";
  }
  return "";
}

std::shared_ptr<const SyncCloud> SyncCloud::live() { return std::make_shared<GatedSyncCloud>(); }

SyncCloudKey::Value SyncCloudKey::liveValue() { return SyncCloud::live(); }

}  // namespace Vorna
