/*
 * Turns the shared areas and projects into board sections, and a rearranged board back into stored
 * fields. For display, the built-in section comes first, followed by either the empty state or the
 * sections built from areas and active projects. For saving, the sections are flattened into
 * placements, compared with a fresh read of the store and written one project at a time. The order
 * of the areas is written separately and numbered from 1, while cards are numbered from 0.
 */
#include "app/Sources/AllProjects/AllProjectsProjectOrderPersistence.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "app/Sources/Data/SwiftData/AreaDatabase.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Sources/Data/SwiftData/WorkspaceLimitValidator.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Concurrency/Async.hpp"

namespace Vorna {

using ZelCore::Area;
using ZelCore::Project;
using Kind = AllProjectsBoardSectionKind;
using Persistence = AllProjectsProjectOrderPersistence;

Project Persistence::makeTodayProject() {
  return Project(baseProjectsID, true, ZelCore::DesignColor::yellow().light.hexString(), std::nullopt, "", "star.fill",
                 todayID, 0, false, false, "", {}, Platform::localized("Today"));
}

AllProjectsBoardSection Persistence::makeBaseProjects(bool includeToday) {
  AllProjectsBoardSection section{.id = baseProjectsID, .isExpanded = true, .kind = Kind::baseProjects};
  if (includeToday) section.projects.push_back(makeTodayProject());
  for (const char* id : {"inbox", "completed", "deleted"}) section.projects.push_back(Project::makeBaseProject(id));
  return section;
}

std::vector<AllProjectsBoardSection> Persistence::buildBoardSections(const Platform::IdentifiedArray<Area>& areas,
                                                                     const Platform::IdentifiedArray<Project>& projects) {
  const auto byIndex = [](const auto& a, const auto& b) { return a.index < b.index; };
  std::vector<Project> active;
  for (const auto& project : projects) {
    if (isActive(project)) active.push_back(project);
  }
  // Takes only exact matches of the area id, so an active project whose areaID belongs to no
  // section appears nowhere on the board, and a later save of the order leaves it alone.
  const auto filedUnder = [&](const std::string& areaID) {
    std::vector<Project> out;
    std::copy_if(active.begin(), active.end(), std::back_inserter(out),
                 [&](const Project& p) { return p.areaID == areaID; });
    std::stable_sort(out.begin(), out.end(), byIndex);
    return out;
  };
  std::vector<Area> sortedAreas;
  for (const auto& area : areas) {
    // The section pushed first below already stands for this id; an area stored under it would
    // show the same cards twice.
    if (area.id != noAreaID) sortedAreas.push_back(area);
  }
  std::stable_sort(sortedAreas.begin(), sortedAreas.end(), byIndex);

  std::vector<AllProjectsBoardSection> sections;
  sections.reserve(sortedAreas.size() + 1);
  sections.push_back({.id = noAreaID, .isExpanded = true, .kind = Kind::noArea, .projects = filedUnder(noAreaID)});
  for (const auto& area : sortedAreas) {
    sections.push_back({.id = area.id,
                        .title = area.title,
                        .icon = area.icon,
                        .isExpanded = area.isExpanded,
                        .kind = Kind::area,
                        .projects = filedUnder(area.id)});
  }
  return sections;
}

std::vector<AllProjectsBoardSection> Persistence::boardSections(const Platform::IdentifiedArray<Area>& areas,
                                                                const Platform::IdentifiedArray<Project>& projects) {
  std::vector<AllProjectsBoardSection> sections{makeBaseProjects(true)};
  // Uses the same tests as buildBoardSections, so a stored area with the no-area id, a completed
  // project or a built-in one does not keep the empty state away.
  const bool anyArea = std::any_of(areas.begin(), areas.end(), [](const Area& a) { return a.id != noAreaID; });
  const bool anyProject = std::any_of(projects.begin(), projects.end(), isActive);
  if (!anyArea && !anyProject) {
    sections.push_back({.id = emptyStateID, .isExpanded = true, .kind = Kind::emptyState});
    return sections;
  }
  auto built = buildBoardSections(areas, projects);
  sections.insert(sections.end(), std::make_move_iterator(built.begin()), std::make_move_iterator(built.end()));
  return sections;
}

std::vector<Persistence::ProjectPlacement> Persistence::placements(const std::vector<AllProjectsBoardSection>& sections) {
  std::vector<ProjectPlacement> out;
  for (const auto& section : sections) {
    // The ids of the other sections are not areas. Letting them through would write "baseProjects"
    // into a project's areaID.
    if (section.kind != Kind::noArea && section.kind != Kind::area) continue;
    // The index is the card's position in the section, whatever index it had before: cards c, a, b
    // become c 0, a 1, b 2.
    for (std::size_t i = 0; i < section.projects.size(); ++i) {
      out.push_back({section.projects[i].id, section.id, static_cast<std::int64_t>(i)});
    }
  }
  return out;
}

// Both arguments are taken by value, so they live in the coroutine across its suspensions even
// when the caller's copies are gone.
Platform::Async<void> Persistence::persistProjectOrder(std::vector<AllProjectsBoardSection> sections,
                                                       DataManager dataManager) {
  const auto wanted = placements(sections);
  // A read that starts no renumbering of the areas, which could move a card back meanwhile.
  auto reading = dataManager.projectDB->readAllProjects();
  const auto stored = co_await std::move(reading);

  // Collects only cards that change area, already carrying their new areaID. Reordering within an
  // area adds nothing to it and needs no limit check.
  std::vector<Project> moving;
  for (const auto& placement : wanted) {
    const Project* project = stored.find(placement.projectID);
    if (project == nullptr || project->areaID == placement.areaID) continue;
    Project moved = *project;
    moved.areaID = placement.areaID;
    moving.push_back(std::move(moved));
  }
  // Stands before the first save on purpose: an error thrown here leaves the store as it was.
  auto validating = WorkspaceLimitValidator::validateProjectsPerArea(std::move(moving));
  co_await std::move(validating);

  for (const auto& placement : wanted) {
    const Project* project = stored.find(placement.projectID);
    if (project == nullptr) continue;
    // Moving c to the front of a 0, b 1, c 2 changes all three indexes and saves three projects;
    // swapping b and c saves only those two.
    if (project->areaID == placement.areaID && project->index == placement.index) continue;
    // Starts from the stored project and not from the board's card, so the other fields keep the
    // values just read.
    Project placed = *project;
    placed.areaID = placement.areaID;
    placed.index = placement.index;
    auto saving = dataManager.projectDB->updateProject(std::move(placed));
    co_await std::move(saving);
  }
}

Platform::Async<void> Persistence::persistAreaOrder(std::vector<AllProjectsBoardSection> sections,
                                                    DataManager dataManager) {
  std::int64_t next = 1;
  for (const auto& section : sections) {
    if (section.kind != Kind::area) continue;
    auto looking = dataManager.areaDB->fetchArea(section.id);
    auto area = co_await std::move(looking);
    if (!area) continue;
    // The number advances only for an area that was found: with A, B, C on the board and B
    // deleted, A gets 1 and C gets 2.
    area->index = next++;
    auto saving = dataManager.areaDB->updateArea(std::move(*area));
    co_await std::move(saving);
  }
}

}  // namespace Vorna
