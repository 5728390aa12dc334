#include "app/Sources/Data/Models/WorkspaceLimitError.hpp"

#include "app/Sources/Data/Models/WorkspaceLimits.hpp"
#include "platform/Base/StringCatalogue.hpp"

namespace Vorna {

namespace {
std::int64_t limitOf(WorkspaceLimitError::Case limitCase) {
  switch (limitCase) {
    case WorkspaceLimitError::Case::maxTasksPerProjectReached: return WorkspaceLimits::maxTasksPerProject;
    case WorkspaceLimitError::Case::maxProjectsPerAreaReached: return WorkspaceLimits::maxProjectsPerArea;
    case WorkspaceLimitError::Case::maxAreasPerUserReached: return WorkspaceLimits::maxAreasPerUser;
  }
  return 0;
}

std::string messageOf(WorkspaceLimitError::Case limitCase) {
  const std::int64_t limit = limitOf(limitCase);
  switch (limitCase) {
    case WorkspaceLimitError::Case::maxTasksPerProjectReached:
      // Error shown when the user tries to add more tasks to a project than the workspace limit allows.
      return Platform::localizedFormat("Projects can have up to %lld tasks.", limit);
    case WorkspaceLimitError::Case::maxProjectsPerAreaReached:
      // Error shown when the user tries to add more projects to an area than the workspace limit allows.
      return Platform::localizedFormat("Areas can have up to %lld projects.", limit);
    case WorkspaceLimitError::Case::maxAreasPerUserReached:
      // Error shown when the user tries to create more areas than the workspace limit allows.
      return Platform::localizedFormat("You can create up to %lld areas.", limit);
  }
  return {};
}
}  // namespace

WorkspaceLimitError::WorkspaceLimitError(Case limitCase) : std::runtime_error(messageOf(limitCase)), case_(limitCase) {}

std::int64_t WorkspaceLimitError::limit() const { return limitOf(case_); }

}  // namespace Vorna
