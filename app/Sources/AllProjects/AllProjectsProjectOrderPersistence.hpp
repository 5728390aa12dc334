#pragma once

// The model side of the all-projects board: the built-in section, the sections built from the
// shared areas and projects, and the write of a rearranged board back into the stored projects.
// The board keeps no order of its own: a card's section is its project's `areaID` and its place
// the project's `index`, numbered 0, 1, 2, … within each section.

#include <cstdint>
#include <string>
#include <vector>

#include "app/Sources/AllProjects/AllProjectsBoardSection.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "core/Sources/Models/Area.hpp"
#include "core/Sources/Models/Project.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

struct AllProjectsProjectOrderPersistence {
  // One card's place: the section that holds it ("noArea" or an area's id) and its position there.
  struct ProjectPlacement {
    std::string projectID;
    std::string areaID;
    std::int64_t index = 0;
    bool operator==(const ProjectPlacement&) const = default;
  };

  static constexpr const char* todayID = "today";
  static constexpr const char* baseProjectsID = "baseProjects";
  static constexpr const char* noAreaID = "noArea";
  static constexpr const char* emptyStateID = "emptyState";

  // The Today pseudo-project (never stored).
  static ZelCore::Project makeTodayProject();
  // Today (when asked for), Inbox, Completed and Deleted.
  static AllProjectsBoardSection makeBaseProjects(bool includeToday);
  // The no-area section, then one section per area by index; each holds its active projects (not
  // built-in, not completed) by index. Both sorts are stable.
  static std::vector<AllProjectsBoardSection> buildBoardSections(const Platform::IdentifiedArray<ZelCore::Area>& areas,
                                                                 const Platform::IdentifiedArray<ZelCore::Project>& projects);
  // What the Today pane hands the board: the built-in section with Today, then the built sections,
  // or the empty state when there is no area and no active project.
  static std::vector<AllProjectsBoardSection> boardSections(const Platform::IdentifiedArray<ZelCore::Area>& areas,
                                                            const Platform::IdentifiedArray<ZelCore::Project>& projects);
  static std::vector<ProjectPlacement> placements(const std::vector<AllProjectsBoardSection>& sections);
  // Writes every card's section and position into its stored project, one save after another;
  // a placement that already matches writes nothing, a project deleted meanwhile is skipped. The
  // projects-per-area limit is checked first, and a full area writes nothing at all. Throws the
  // store's or the limit's error; saves made before a failure stay.
  [[nodiscard]] static Platform::Async<void> persistProjectOrder(std::vector<AllProjectsBoardSection> sections,
                                                                 DataManager dataManager);

  // Numbers the stored areas of the area sections 1, 2, 3, … in board order, every one of them;
  // an area no longer stored is skipped and the next takes its number. Throws the first failure;
  // the areas saved before it stay saved.
  [[nodiscard]] static Platform::Async<void> persistAreaOrder(std::vector<AllProjectsBoardSection> sections,
                                                              DataManager dataManager);

  // An active project is one the board shows outside the built-in section.
  static bool isActive(const ZelCore::Project& project) { return !project.baseProject && !project.isCompleted; }

  AllProjectsProjectOrderPersistence() = delete;
};

}  // namespace Vorna
