/*
 * Carries out the sync engine's cloud steps by forwarding them to the Firestore facade and its
 * per-kind clients. The implementing class has no fields: an operation looks the facade up when it
 * runs, awaits one call on it and lets that call's exceptions through to the awaiting caller. Only
 * the collection query decides anything itself, since the kinds differ in how they answer a closed
 * cloud gate. The engine gets the object through the dependency key, whose live value is built at
 * the end.
 */
#include "app/Sources/Data/Sync/SyncCloud.hpp"

#include <optional>
#include <string>

#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/AreaFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/CloudSyncGate.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreError.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/ProjectFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/ProjectSectionFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/StreakFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TagsFirestoreClient.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

// The engine's cloud steps on the cloud facade, read through "firestoreClient" at each call.
class FacadeSyncCloud final : public SyncCloud {
 public:
  // The facade is kept in a local of the coroutine, so the step finishes on the one it began with
  // even if the dependency changes during the await.
  Platform::Async<void> syncTaskGraph() const override {
    const auto facade = Platform::Dependency<FirestoreClientKey>{}();
    auto pulling = facade->syncTaskGraph();
    co_await std::move(pulling);
  }
  Platform::Async<void> syncFromFirestore() const override {
    const auto facade = Platform::Dependency<FirestoreClientKey>{}();
    auto pulling = facade->syncFromFirestore();
    co_await std::move(pulling);
  }
  Platform::Async<void> startCloudSyncListeners() const override {
    const auto facade = Platform::Dependency<FirestoreClientKey>{}();
    auto attaching = facade->startCloudSyncListeners();
    co_await std::move(attaching);
  }
  Platform::Async<void> startAccountListeners() const override {
    const auto facade = Platform::Dependency<FirestoreClientKey>{}();
    auto attaching = facade->startAccountListeners();
    co_await std::move(attaching);
  }

  // Success means only that the query completed, or was skipped by the gate; callers learn of
  // trouble through exceptions, as the fetched records are dropped. Tasks and projects return
  // inside the switch, and the other three kinds share the path below it.
  Platform::Async<void> queryCollection(Collection collection) const override {
    switch (collection) {
      case Collection::tasks: {
        const auto facade = Platform::Dependency<FirestoreClientKey>{}();
        // No gate test precedes this call, so a refusal has to come from the task client itself.
        auto fetching = facade->taskClient->fetchTasks();
        static_cast<void>(co_await std::move(fetching));
        co_return;
      }
      case Collection::projects: {
        // The setting is tested before the user: with sync off and nobody signed in, the caller
        // gets cloudSyncDisabled, not userIDNotFound.
        if (!Platform::Shared{SharedKeys::cloudSync}.value()) throw FirestoreError(FirestoreError::Code::cloudSyncDisabled);
        const auto auth = Platform::Dependency<FirebaseAuthClientKey>{}();
        auto asking = auth->currentUserID();
        // The ID is only tested for presence; it is not passed to the fetch.
        if (!co_await std::move(asking)) throw FirestoreError(FirestoreError::Code::userIDNotFound);
        const auto facade = Platform::Dependency<FirestoreClientKey>{}();
        auto fetching = facade->projectClient->fetchProjects();
        static_cast<void>(co_await std::move(fetching));
        co_return;
      }
      case Collection::areas:
      case Collection::sections:
      case Collection::tags:
        break;
    }
    // These kinds give nothing while the gate is closed, so the checks go on to the projects.
    auto gate = CloudSyncGate::syncingUserID();
    // Ends normally, so the caller cannot tell a skipped query from a finished one.
    if (!co_await std::move(gate)) co_return;
    const auto facade = Platform::Dependency<FirestoreClientKey>{}();
    // The last branch stands for tags, because tasks and projects have already returned. A kind
    // added to the enum needs its own case above, or it would end up fetching tags.
    if (collection == Collection::areas) {
      auto fetching = facade->areaClient->fetchAreas();
      static_cast<void>(co_await std::move(fetching));
    } else if (collection == Collection::sections) {
      auto fetching = facade->projectSectionClient->fetchSections();
      static_cast<void>(co_await std::move(fetching));
    } else {
      auto fetching = facade->tagsClient->fetchTags();
      static_cast<void>(co_await std::move(fetching));
    }
  }

  // Whether the cloud may be read is left to the user client.
  Platform::Async<void> fetchAIServiceKey() const override {
    const auto facade = Platform::Dependency<FirestoreClientKey>{}();
    auto looking = facade->userClient->fetchAIServiceKey();
    co_await std::move(looking);
  }
  Platform::Async<void> syncLocalStreak() const override {
    const auto facade = Platform::Dependency<FirestoreClientKey>{}();
    auto pushing = facade->streakClient->syncLocalChanges();
    co_await std::move(pushing);
  }
};

}  // namespace

// The views point at string literals, so they stay valid for the whole run.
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
  // Reached only by a value outside the five enumerators, such as one made by a cast.
  return "";
}

// Each call makes a new object; with no state inside, any two are interchangeable.
std::shared_ptr<const SyncCloud> SyncCloud::live() { return std::make_shared<FacadeSyncCloud>(); }

SyncCloudKey::Value SyncCloudKey::liveValue() { return SyncCloud::live(); }

}  // namespace Vorna
