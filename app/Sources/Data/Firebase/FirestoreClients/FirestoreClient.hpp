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
#include "app/Sources/Data/Firebase/FirestoreClients/UserInfoFirestoreClient.hpp"

namespace Vorna {

// The cloud facade: one client per kind of record. The clients of the assistant's records and the
// snapshot listeners join it with the cloud subsystem.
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

  static FirestoreClient live();
};

}  // namespace Vorna
