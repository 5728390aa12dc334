/*
 * Builds the live cloud facade and runs its listeners and pulls as ordered lists of small
 * callables. Attaching goes through a store's ticket, so a group is either handed over whole or
 * taken down again, and a failure reaches the caller. Pulls first check that somebody is signed
 * in, then run step by step, and a failure ends in the log instead. The facade's methods copy the
 * client pointers they need into the callables, so the work does not depend on the facade object
 * staying alive. Watching the sync setting and refused writes is set up once, when the live facade
 * is made.
 */
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"

#include <functional>
#include <vector>

#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Firebase/CloudPlatform.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/CloudDocuments.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreListenerStore.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "platform/Cloud/Database.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

const Platform::Logger& facadeLogger() {
  static const Platform::Logger logger{"FirestoreClient"};
  return logger;
}

Platform::Async<std::optional<Platform::Cloud::Registration>> noListener() { co_return std::nullopt; }
Platform::Async<void> nothing() { co_return; }

using ListenerStart = std::function<Platform::Async<std::optional<Platform::Cloud::Registration>>()>;

// `store` and `starts` are taken by value and so live in the coroutine's frame. The callables in
// `starts` own the clients, which keeps each client alive while its start is suspended.
Platform::Async<void> attach(std::shared_ptr<FirestoreListenerStore> store, std::vector<ListenerStart> starts) {
  const auto ticket = store->beginAttaching();
  // No ticket means the group is attached already or another attempt is under way, so a second
  // call returns without starting anything.
  if (!ticket) co_return;
  std::vector<Platform::Cloud::Registration> gathered;
  try {
    for (const auto& start : starts) {
      auto starting = start();
      // A start may succeed without a registration; then there is nothing to keep, and the next
      // one runs.
      if (auto registration = co_await std::move(starting)) gathered.push_back(std::move(*registration));
    }
  } catch (...) {
    // The listeners of a failed attempt go with it: none is left attached without a store.
    for (auto& registration : gathered) registration.remove();
    // The store has to hear of the failure before the error leaves, because the ticket is still
    // open and would otherwise block the next attempt.
    store->failAttaching(*ticket);
    throw;
  }
  store->finishAttaching(*ticket, std::move(gathered));
}

using Step = std::function<Platform::Async<void>()>;

// The try block surrounds the whole loop, so the first failing step skips those after it.
// `failure` is a view that must outlast the waits; the callers here pass string literals.
Platform::Async<void> runSteps(std::vector<Step> steps, std::string_view failure) {
  try {
    for (const auto& step : steps) {
      auto running = step();
      co_await std::move(running);
    }
  } catch (const std::exception& error) {
    // The kind stays readable in the log; the text, which may quote a record, stays private.
    const std::string kind = CloudDocuments::failureKind(error);
    // "graph" selects the task graph wording; another label, such as "full", gets the general one.
    if (failure == "graph") {
      facadeLogger().error("Error syncing task graph from Firestore: {}: {}", Platform::pub(kind),
                           Platform::priv(std::string(error.what())));
    } else {
      facadeLogger().error("Error syncing from Firestore: {}: {}", Platform::pub(kind),
                           Platform::priv(std::string(error.what())));
    }
  }
}

// With nobody signed in (or a session still being restored) no cloud step runs: each would only
// find no user, and the pull is no failure then.
Platform::Async<bool> someoneSignedIn() {
  const auto auth = Platform::Dependency<FirebaseAuthClientKey>{}();
  // A missing auth client counts as nobody signed in, and so does an empty user id below.
  if (!auth) co_return false;
  auto asking = auth->currentUserID();
  const auto userID = co_await std::move(asking);
  co_return userID && !userID->empty();
}

// The session is checked once, before the first step, and not again between steps.
Platform::Async<void> whenSignedIn(std::vector<Step> steps, std::string_view failure) {
  auto asking = someoneSignedIn();
  if (!co_await std::move(asking)) {
    facadeLogger().debug("Nobody is signed in: the {} pull is skipped", Platform::pub(std::string(failure)));
    co_return;
  }
  auto running = runSteps(std::move(steps), failure);
  co_await std::move(running);
}

// The cloud-sync group is detached when the setting turns off; the next full sync or foreground
// refresh with the gate open attaches it again. Write rejections are logged with their document.
struct LiveObservations {
  Platform::SharedSubscription cloudSync;
  Platform::Cloud::Subscription rejections;
};

}  // namespace

// Defined here because the header only declares the store's type, while its default member values
// call this function.
std::shared_ptr<FirestoreListenerStore> FirestoreClient::makeListenerStore() {
  return std::make_shared<FirestoreListenerStore>();
}

// Not a coroutine itself: it builds the list and returns the task of `attach`, so `this` is not
// used once it has returned. The streak client supplies two listeners, which makes nine starts
// from eight clients.
Platform::Async<void> FirestoreClient::startCloudSyncListeners() const {
  const auto area = areaClient;
  const auto project = projectClient;
  const auto section = projectSectionClient;
  const auto chat = aiChatClient;
  const auto memory = aiMemoryClient;
  const auto streak = streakClient;
  const auto tags = tagsClient;
  const auto task = taskClient;
  std::vector<ListenerStart> starts{
      [area] { return area->startListening(); },
      [project] { return project->startListening(); },
      [section] { return section->startListening(); },
      [chat] { return chat ? chat->startListening() : noListener(); },
      [memory] { return memory ? memory->startListening() : noListener(); },
      [streak] { return streak->startStreakListening(); },
      [streak] { return streak->startDailyProgressListening(); },
      [tags] { return tags->startListening(); },
      [task] { return task->startListening(); },
  };
  return attach(cloudSyncListenerStore, std::move(starts));
}

// This group has its own store, so switching cloud sync off leaves it attached.
Platform::Async<void> FirestoreClient::startAccountListeners() const {
  const auto user = userClient;
  const auto usage = usageClient;
  std::vector<ListenerStart> starts{
      [user] { return user->startListening(); },
      [usage] { return usage ? usage->startListening() : noListener(); },
  };
  return attach(accountListenerStore, std::move(starts));
}

// Copies of the facade share both stores, so detaching through one copy detaches for the others.
void FirestoreClient::detachListeners() const {
  cloudSyncListenerStore->detachAll();
  accountListenerStore->detachAll();
}

Platform::Async<void> FirestoreClient::syncFromFirestore() const {
  const auto user = userClient;
  const auto area = areaClient;
  const auto project = projectClient;
  const auto section = projectSectionClient;
  const auto task = taskClient;
  const auto tags = tagsClient;
  const auto chat = aiChatClient;
  const auto memory = aiMemoryClient;
  const auto streak = streakClient;
  const auto usage = usageClient;
  // The user's record comes first: its fetch recovers the code the later pulls open records with.
  // It is read once, and the user store takes it at once.
  std::vector<Step> steps{
      [user] { return user->syncUserInfo(); },
      [area] { return area->syncAreas(); },
      [project] { return project->syncProjects(); },
      [section] { return section->syncSections(); },
      [task] { return task->syncTasks(); },
      [tags] { return tags->syncTags(); },
      [chat] { return chat ? chat->syncThread() : nothing(); },
      [memory] { return memory ? memory->syncMemories() : nothing(); },
      [streak] { return streak->syncStreak(); },
      [usage]() -> Platform::Async<void> {
        // This lambda is a coroutine and reads `usage` from its closure, so the closure must
        // outlive the wait; `runSteps` ensures that by holding the steps in its frame. It exists
        // to drop the result of `syncUsage`, as a step returns nothing.
        if (!usage) co_return;
        auto syncing = usage->syncUsage();
        (void)co_await std::move(syncing);
      },
  };
  return whenSignedIn(std::move(steps), "full");
}

// The user record is not pulled here, so the fetch that recovers the code is not part of this
// sync.
Platform::Async<void> FirestoreClient::syncTaskGraph() const {
  const auto area = areaClient;
  const auto project = projectClient;
  const auto section = projectSectionClient;
  const auto task = taskClient;
  const auto tags = tagsClient;
  std::vector<Step> steps{
      [area] { return area->syncAreas(); },
      [project] { return project->syncProjects(); },
      [section] { return section->syncSections(); },
      [task] { return task->syncTasks(); },
      [tags] { return tags->syncTags(); },
  };
  return whenSignedIn(std::move(steps), "graph");
}

FirestoreClient FirestoreClient::live() {
  // The initialisers must follow the members' declaration order. The two stores are left out and
  // get fresh values from their defaults.
  FirestoreClient client{
      .taskClient = TaskFirestoreClient::live(),
      .streakClient = StreakFirestoreClient::live(),
      .userClient = UserInfoFirestoreClient::live(),
      .projectClient = ProjectFirestoreClient::live(),
      .projectSectionClient = ProjectSectionFirestoreClient::live(),
      .areaClient = AreaFirestoreClient::live(),
      .tagsClient = TagsFirestoreClient::live(),
      .aiChatClient = AIChatFirestoreClient::live(),
      .aiMemoryClient = AIMemoryFirestoreClient::live(),
      .usageClient = UsageFirestoreClient::live(),
  };
  auto observations = std::make_shared<LiveObservations>();
  // A weak pointer keeps the observer from prolonging the store's life; once the store is gone,
  // the callback does nothing.
  const std::weak_ptr<FirestoreListenerStore> cloudSyncStore = client.cloudSyncListenerStore;
  observations->cloudSync = Platform::Shared{SharedKeys::cloudSync}.observe([cloudSyncStore](const bool& on) {
    // Switching on attaches nothing at this point; only switching off acts, and on the cloud-sync
    // group alone.
    if (on) return;
    if (const auto store = cloudSyncStore.lock()) store->detachAll();
  });
  const auto platform = Platform::Dependency<CloudPlatformKey>{}();
  // Without a database the facade is still built, just with no rejections to follow.
  if (platform && platform->database) {
    observations->rejections = platform->database->onWriteRejected([](const Platform::Cloud::WriteRejection& rejection) {
      // A write refused because its document no longer existed is not logged as an error.
      if (rejection.documentWasGone()) return;
      facadeLogger().error("The cloud refused the write of {} {}: {}", Platform::pub(rejection.path.collection),
                           Platform::priv(rejection.path.id), Platform::priv(std::string(rejection.error.what())));
    });
  }
  // Stored as `shared_ptr<void>`, which still destroys a LiveObservations properly, since the
  // deleter was fixed when it was made. Copies of the client share it, so both subscriptions last
  // until the last copy goes.
  client.observations = std::move(observations);
  return client;
}

FirestoreClientKey::Value FirestoreClientKey::liveValue() {
  return std::make_shared<const FirestoreClient>(FirestoreClient::live());
}

// The base forms of the clients' listeners and pulls: nothing to attach or pull.
Platform::Async<std::optional<Platform::Cloud::Registration>> AreaFirestoreClient::startListening() const { co_return std::nullopt; }
Platform::Async<void> AreaFirestoreClient::syncAreas() const { co_return; }
// The index upload has an empty base form too: the call is accepted and the index dropped.
Platform::Async<void> AreaFirestoreClient::uploadIndex(std::string, std::int64_t) const { co_return; }
Platform::Async<std::optional<Platform::Cloud::Registration>> ProjectFirestoreClient::startListening() const { co_return std::nullopt; }
Platform::Async<void> ProjectFirestoreClient::syncProjects() const { co_return; }
Platform::Async<void> ProjectFirestoreClient::uploadIndex(std::string, std::int64_t) const { co_return; }
Platform::Async<std::optional<Platform::Cloud::Registration>> ProjectSectionFirestoreClient::startListening() const { co_return std::nullopt; }
Platform::Async<void> ProjectSectionFirestoreClient::syncSections() const { co_return; }
Platform::Async<void> ProjectSectionFirestoreClient::uploadIndex(std::string, std::int64_t) const { co_return; }
Platform::Async<std::optional<Platform::Cloud::Registration>> TagsFirestoreClient::startListening() const { co_return std::nullopt; }
Platform::Async<void> TagsFirestoreClient::syncTags() const { co_return; }
Platform::Async<std::optional<Platform::Cloud::Registration>> TaskFirestoreClient::startListening() const { co_return std::nullopt; }
Platform::Async<void> TaskFirestoreClient::syncTasks() const { co_return; }
Platform::Async<void> TaskFirestoreClient::uploadIndex(std::string, std::int64_t) const { co_return; }
Platform::Async<std::optional<Platform::Cloud::Registration>> AIChatFirestoreClient::startListening() const { co_return std::nullopt; }
Platform::Async<void> AIChatFirestoreClient::syncThread() const { co_return; }
Platform::Async<std::optional<Platform::Cloud::Registration>> AIMemoryFirestoreClient::startListening() const { co_return std::nullopt; }
Platform::Async<void> AIMemoryFirestoreClient::syncMemories() const { co_return; }

}  // namespace Vorna
