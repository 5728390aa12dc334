#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Sources/Models/Area.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"

namespace Vorna {

// The counting behind the workspace limits, over values: what the areas, projects and open tasks
// would number once the given records are written. Each answers whether every list that receives a
// record (an area a project enters, a project a task enters) stays within its limit; a list already
// over it blocks nothing else, and a record saved where it stands adds nothing. The validator reads
// the store and turns a refusal into its error.
struct WorkspaceLimitCounts {
  // How many stored tasks stand in one list (a project and a section id); the task check counts
  // from these instead of from every stored task.
  struct TaskListTally {
    std::string projectID;
    std::string sectionID;
    std::int64_t count = 0;
    bool operator==(const TaskListTally&) const = default;
  };

  // Where a stored task stands.
  struct TaskPlacement {
    std::string projectID;
    std::string sectionID;
    bool operator==(const TaskPlacement&) const = default;
  };

  // Section id -> the id of the project it belongs to.
  using SectionProjects = std::unordered_map<std::string, std::string>;

  // The project a task counts toward: the project of the section it is filed in when that section
  // is known and is not the project's own list; inbox tasks count toward "inbox"; tasks of the
  // completed and deleted lists count toward nothing.
  static std::optional<std::string> effectiveProjectID(std::string_view projectID, std::string_view sectionID,
                                                       const SectionProjects& sections);
  // Whether that answer depends on the section: only a task of a project filed under another
  // list than the project's own.
  static bool dependsOnSection(std::string_view projectID, std::string_view sectionID);

  // Whether every stored list counts toward the project it names, none toward another project
  // (through a section of that project) or toward none (through a section of a built-in list).
  static bool everyListCountsTowardItsProject(const std::vector<TaskListTally>& storedLists,
                                              const SectionProjects& sections);

  // Whether a project counts toward its area's limit: not built in, not completed.
  static bool isCountedProject(const ZelCore::Project& project);

  static bool areasWithinLimit(const std::vector<std::string>& storedAreaIDs,
                               const std::vector<ZelCore::Area>& givenAreas);

  static bool projectsWithinLimit(const std::vector<ZelCore::Project>& storedProjects,
                                  const std::vector<ZelCore::Project>& givenProjects);

  // `storedPlacements` holds, for each given task that is stored, where its stored copy stands.
  static bool tasksWithinLimit(const std::vector<TaskListTally>& storedLists, const SectionProjects& sections,
                               const std::unordered_map<std::string, TaskPlacement>& storedPlacements,
                               const std::vector<ZelCore::TaskDo>& givenTasks);
};

}  // namespace Vorna
