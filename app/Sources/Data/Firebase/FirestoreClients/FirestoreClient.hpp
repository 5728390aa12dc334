#pragma once

#include <memory>
#include <string_view>

#include "app/Sources/Data/Firebase/FirestoreClients/AIChatFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/AIMemoryFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/AreaFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClientKey.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/ProjectFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/ProjectSectionFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/StreakFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TagsFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TaskFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/UsageFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/UserInfoFirestoreClient.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

class FirestoreListenerStore;

// The cloud facade: one client per kind of record, and the two groups of snapshot listeners. The
// cloud-sync group (areas, projects, sections, chat, memories, streaks, daily progress, tags,
// tasks) follows the records while cloud sync is on; the account group (user record, usage)
// while a user is signed in. A group is attached once and stays until detachListeners(), or, for
// the cloud-sync group, until cloud sync is switched off.
struct FirestoreClient {
  std::shared_ptr<const TaskFirestoreClient> taskClient;
  std::shared_ptr<const StreakFirestoreClient> streakClient;
  std::shared_ptr<const UserInfoFirestoreClient> userClient;
  std::shared_ptr<const ProjectFirestoreClient> projectClient;
  std::shared_ptr<const ProjectSectionFirestoreClient> projectSectionClient;
  std::shared_ptr<const AreaFirestoreClient> areaClient;
  std::shared_ptr<const TagsFirestoreClient> tagsClient;
  std::shared_ptr<const AIChatFirestoreClient> aiChatClient;
  std::shared_ptr<const AIMemoryFirestoreClient> aiMemoryClient;
  std::shared_ptr<const UsageFirestoreClient> usageClient;

  std::shared_ptr<FirestoreListenerStore> cloudSyncListenerStore = makeListenerStore();
  std::shared_ptr<FirestoreListenerStore> accountListenerStore = makeListenerStore();
  // What the live facade follows for its lifetime: the "cloudSync" setting and the database's
  // write rejections.
  std::shared_ptr<void> observations;

  // Attach a group's listeners in their order, unless it is attached or being attached. A start
  // that throws ends the attempt: the listeners it gathered are removed and the error is thrown.
  [[nodiscard]] Platform::Async<void> startCloudSyncListeners() const;
  [[nodiscard]] Platform::Async<void> startAccountListeners() const;
  // Removes both groups (sign-out); the next attach works for whoever is signed in then.
  void detachListeners() const;
  // The full sync's download: the user record (read once, kept in the user store), areas,
  // projects, sections, tasks, tags, chat, memories, the streak, the usage. The first failing step
  // ends it, logged with the kind of its failure; never throws. With nobody signed in no step
  // runs and nothing is logged at error level.
  [[nodiscard]] Platform::Async<void> syncFromFirestore() const;
  // The task graph only: areas, projects, sections, tasks, tags; the same rules.
  [[nodiscard]] Platform::Async<void> syncTaskGraph() const;

  static std::shared_ptr<FirestoreListenerStore> makeListenerStore();
  static FirestoreClient live();
};

}  // namespace Vorna
