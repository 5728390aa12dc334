#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"

#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"

namespace Vorna {

Platform::Async<Platform::IdentifiedArray<ZelCore::Project>> ProjectDatabase::fetchAllProjects() const {
  const auto db = Platform::Dependency<SwiftDataKey>{}();
  auto reading = db->fetchProjects();
  auto stored = co_await std::move(reading);
  Platform::IdentifiedArray<ZelCore::Project> projects;
  // The page id "recentlyDeleted" names the Deleted base project.
  for (const auto* id : {"inbox", "completed", "recentlyDeleted"}) {
    projects.append(ZelCore::Project::makeBaseProject(id));
  }
  for (auto& project : stored) {
    projects.append(std::move(project));
  }
  co_return projects;
}

Platform::Async<std::optional<ZelCore::Project>> ProjectDatabase::fetchProject(std::string id) const {
  const auto db = Platform::Dependency<SwiftDataKey>{}();
  auto reading = db->fetchProject(std::move(id));
  co_return co_await std::move(reading);
}

}  // namespace Vorna
