#pragma once

// The sections of one board page, built from the shared collections: a project's sections with
// its open tasks (a "No Section" list first), the show/hide row and its completed tasks; or the
// completed and recently deleted pages as timelines grouped "This Week", "This Month", then one
// group per month, newest first. Pure functions of their inputs and of the calendar and date they
// are given (the current ones when left out).

#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Projects/AppKitProject/TaskSection.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna::ProjectBoardSections {

inline constexpr std::string_view completedPage = "completed";
inline constexpr std::string_view deletedPage = "deleted";
inline constexpr std::string_view emptyStateID = "empty-state";
inline constexpr std::string_view toggleID = "toggle-completed";

struct Clock {
  Platform::Calendar calendar;
  Platform::Date now;
  static Clock current();
};

struct Input {
  std::string projectID;
  const Platform::IdentifiedArray<ZelCore::Project>& projects;
  const Platform::IdentifiedArray<ZelCore::ProjectSection>& sections;
  const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks;
  std::vector<std::string> filterTagIDs;
  bool showingCompleted = false;
};

// The page's sections by its project id: the completed page, the deleted page, or a project.
std::vector<TaskSection> buildSections(const Input& input, const Clock& clock);

std::vector<TaskSection> projectSections(std::string_view projectID,
                                         const Platform::IdentifiedArray<ZelCore::ProjectSection>& sections,
                                         const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks,
                                         const std::vector<std::string>& filterTagIDs, bool showingCompleted);

std::vector<TaskSection> completedSections(const std::vector<ZelCore::Project>& projects,
                                           const std::vector<ZelCore::TaskDo>& tasks, const Clock& clock);
std::vector<TaskSection> deletedSections(const std::vector<ZelCore::TaskDo>& tasks, const Clock& clock);

std::vector<TaskSection> groupArchivedTimeline(const std::vector<ArchivedTimelineItem>& items, const Clock& clock);
std::vector<TaskSection> groupDeletedTasks(const std::vector<ZelCore::TaskDo>& tasks, const Clock& clock);

TaskSection emptyState();

}  // namespace Vorna::ProjectBoardSections
