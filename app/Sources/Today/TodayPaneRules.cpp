/*
 * Translates between the sidebar page, the pane's selection and the content remembered under an
 * open selector. Comparisons go through baseSelection, so opening or closing the selector does not
 * count as new content, and an absent project id there means the Today lists. A changed selection
 * reaches the page through pageToWrite, and a changed page reaches the selection through
 * afterPageChange. Each reports no change when both sides already name the same content, which
 * keeps the two from echoing each other.
 */
#include "app/Sources/Today/TodayPaneRules.hpp"

#include <algorithm>

#include "app/Sources/AllProjects/AllProjectsProjectOrderPersistence.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"

namespace Vorna::TodayPaneRules {

using ZelCore::Project;
using Kind = TodayPaneSelection::Kind;

bool isBuiltInList(const std::string& id) { return id == "inbox" || id == "completed" || id == "deleted"; }

TodayPaneSelection selectionForPage(const Panel& page) {
  switch (page.kind) {
    case Panel::Kind::inbox: return TodayPaneSelection::project("inbox");
    case Panel::Kind::completed: return TodayPaneSelection::project("completed");
    case Panel::Kind::recentlyDeleted: return TodayPaneSelection::project("deleted");
    case Panel::Kind::project: return TodayPaneSelection::project(page.id);
    default: return TodayPaneSelection::today();
  }
}

Previous baseSelection(const TodayPaneSelection& selection) {
  switch (selection.kind) {
    case Kind::today: return Previous::today();
    case Kind::project: return Previous::project(selection.projectID);
    case Kind::selector: return selection.previous;
  }
  return Previous::today();
}

Panel pageForSelection(const Previous& base) {
  return base.projectID ? Panel::project(*base.projectID) : Panel(Panel::Kind::today);
}

std::optional<Project> projectForID(const std::string& id, const Platform::IdentifiedArray<Project>& projects) {
  // The fixed ids are resolved before the lookup, so they give a project even while the workspace
  // array is empty.
  if (id == AllProjectsProjectOrderPersistence::todayID) return AllProjectsProjectOrderPersistence::makeTodayProject();
  if (isBuiltInList(id)) return Project::makeBaseProject(id);
  if (const Project* project = projects.find(id)) return *project;
  return std::nullopt;
}

Project shownProject(const TodayPaneSelection& selection, const Platform::IdentifiedArray<Project>& projects) {
  const std::optional<std::string> id = baseSelection(selection).projectID;
  if (!id) return AllProjectsProjectOrderPersistence::makeTodayProject();
  if (auto project = projectForID(*id, projects)) return *project;
  // The placeholder carries the requested id, so it still identifies the shown content while the
  // record is absent.
  return Project("noArea", false, ZelCore::DesignColor::gray().light.hexString(),
                 std::nullopt, "", "folder.fill", *id, 0, false, false, "", {}, "Unknown Project");
}

std::optional<std::string> editableProjectID(const TodayPaneSelection& selection) {
  if (selection.kind != Kind::project || isBuiltInList(selection.projectID)) return std::nullopt;
  return selection.projectID;
}

std::optional<Panel> pageToWrite(const TodayPaneSelection& before, const TodayPaneSelection& after, const Panel& page) {
  const Previous base = baseSelection(after);
  // This check comes first because pages do not survive the round trip: the inbox page selects
  // project "inbox", which maps back to a project page with that id. With the base unchanged, the
  // page keeps its own form.
  if (base == baseSelection(before)) return std::nullopt;
  const Panel target = pageForSelection(base);
  if (target == page) return std::nullopt;
  return target;
}

TodayPaneSelection afterPageChange(const TodayPaneSelection& selection, const Panel& page) {
  TodayPaneSelection target = selectionForPage(page);
  // With the selector open over project p, a page naming p returns the selection untouched and the
  // selector stays open; a page naming q returns q's plain selection, which closes it.
  if (baseSelection(target).projectID == baseSelection(selection).projectID) return selection;
  return target;
}

std::optional<std::string> projectToVerify(const TodayPaneSelection& selection,
                                           const Platform::IdentifiedArray<Project>& projects) {
  const std::optional<std::string> id = baseSelection(selection).projectID;
  // The Today lists and built-in lists have no workspace record to miss, so they are not looked
  // up.
  if (!id || isBuiltInList(*id) || projects.contains(*id)) return std::nullopt;
  return id;
}

TodayPaneSelection toggleSelector(const TodayPaneSelection& selection) {
  switch (selection.kind) {
    case Kind::today: return TodayPaneSelection::selector(Previous::today());
    case Kind::project: return TodayPaneSelection::selector(Previous::project(selection.projectID));
    case Kind::selector:
      return selection.previous.projectID ? TodayPaneSelection::project(*selection.previous.projectID)
                                          : TodayPaneSelection::today();
  }
  return selection;
}

TodayPaneSelection selectBoardProject(const Project& project) {
  // Today must not become a project selection, because elsewhere the lists are recognised by
  // having no project id. boardSelectedProjectID makes the reverse step.
  if (project.id == AllProjectsProjectOrderPersistence::todayID) return TodayPaneSelection::today();
  return TodayPaneSelection::project(project.id);
}

std::string boardSelectedProjectID(const Previous& opened) {
  return opened.projectID.value_or(AllProjectsProjectOrderPersistence::todayID);
}

Project newProject(std::string id) {
  const std::string accent = ZelCore::DesignColor::customAccent().light.hexString();
  return Project(AllProjectsProjectOrderPersistence::noAreaID, false, accent, std::nullopt, "",
                 "square.dashed.inset.filled", std::move(id), 0, false, false, "", {}, "");
}

ZelCore::Area newArea(std::string id, const Platform::IdentifiedArray<ZelCore::Area>& areas) {
  std::optional<std::int64_t> last;
  // The search starts from the first area's own index rather than 0, so negative indexes work too:
  // 0, 4 and 2 give a new index of 5, and a lone -3 gives -2.
  for (const ZelCore::Area& area : areas) last = std::max(last.value_or(area.index), area.index);
  const std::string accent = ZelCore::DesignColor::customAccent().light.hexString();
  return ZelCore::Area(accent, "", "square.on.square.intersection.dashed", std::move(id), last ? *last + 1 : 1, true,
                       false, "");
}

}  // namespace Vorna::TodayPaneRules
