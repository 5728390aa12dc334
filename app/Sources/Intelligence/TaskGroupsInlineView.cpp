/*
 * Turns task ids into project groups and shows them as task lists inside one bordered box, with a
 * thin line between neighbours. groups() does the lookup, sorting and merging without touching a
 * widget. The constructor calls it once and builds one list for each group, in the order returned.
 */
#include "app/Sources/Intelligence/TaskGroupsInlineView.hpp"

#include <QPainter>

#include <algorithm>
#include <limits>
#include <map>

#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/Today/ProjectTasksListView.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/Build.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;

std::vector<ProjectTasksList> TaskGroupsInlineView::groups(const std::vector<std::string>& taskIds,
                                                           const Platform::IdentifiedArray<ZelCore::TaskDo>& allTasks,
                                                           const Platform::IdentifiedArray<ZelCore::Project>& allProjects) {
  std::vector<std::string> order;  // project ids in the order first named
  std::map<std::string, std::vector<const ZelCore::TaskDo*>> byProject;
  for (const auto& id : taskIds) {
    const auto* task = allTasks.find(id);
    if (!task) continue;
    // try_emplace leaves an existing entry alone, so a project id enters `order` once however many
    // tasks name it.
    auto [entry, added] = byProject.try_emplace(task->projectID);
    if (added) order.push_back(task->projectID);
    entry->second.push_back(task);
  }
  const auto indexOf = [&](const std::string& projectID) {
    const auto* project = allProjects.find(projectID);
    // The largest value puts a missing project last: projects with index 2, missing and 0 come out
    // as 0, 2, missing.
    return project ? project->index : std::numeric_limits<std::int64_t>::max();
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](const std::string& a, const std::string& b) { return indexOf(a) < indexOf(b); });
  std::vector<ProjectTasksList> out;
  std::vector<std::vector<const ZelCore::TaskDo*>> records;
  for (const auto& projectID : order) {
    const auto* found = allProjects.find(projectID);
    const ZelCore::Project project = found ? *found : ZelCore::Project::makeBaseProject("inbox");
    // The id came from `order`, so the map has an entry for it; the copy is sorted and the map's
    // own list stays as it was.
    auto tasks = byProject[projectID];
    std::stable_sort(tasks.begin(), tasks.end(),
                     [](const ZelCore::TaskDo* a, const ZelCore::TaskDo* b) { return a->index < b->index; });
    // Two missing projects both fall back to the inbox, and the real inbox may be listed already,
    // so groups are matched by the resolved project's id.
    const auto same = std::find_if(out.begin(), out.end(), [&](const ProjectTasksList& g) { return g.id == project.id; });
    if (same != out.end()) {
      // `records` runs parallel to `out`, so the position found in one is valid in the other. The
      // merged tasks are appended without a new sort: indexes 1 and 5 followed by a later group's
      // 0 stay 1, 5, 0.
      auto& merged = records[static_cast<std::size_t>(same - out.begin())];
      merged.insert(merged.end(), tasks.begin(), tasks.end());
      same->tasks = ListedTasks(allTasks, merged);
      continue;
    }
    // Both vectors grow together here and nowhere else; a push to one alone would break the lookup
    // by position above.
    records.push_back(tasks);
    out.push_back({project.id, project, ListedTasks(allTasks, tasks)});
  }
  return out;
}

TaskGroupsInlineView::TaskGroupsInlineView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  std::vector<Node> children;
  const auto made = groups(props_.taskIds, props_.allTasks, props_.allProjects);
  for (std::size_t index = 0; index < made.size(); ++index) {
    ProjectTasksListView* list = nullptr;
    children.push_back(control(list, ProjectTasksListView::Props{made[index]}).key(made[index].id));
    // The pointer is copied before the box is built, so control() has to have set it by the time
    // it returns.
    lists_.push_back(list);
    // Lines go between groups only: three groups get two, and a single group gets none.
    if (index + 1 < made.size()) {
      ++dividers_;
      children.push_back(shape([this](QPainter& painter, const QRectF& rect) {
                           painter.fillRect(rect, color(DC::border()));
                         }, QSizeF(0, 1))
                             .maxSize(UI::infinity, 1)
                             .padding(UI::Insets{0, dividerInset, 0, dividerInset}));
    }
  }
  UI::Box::make(this, stack(UI::StackLayout::Kind::vertical, {.spacing = 0, .alignment = UI::Alignment::fill},
                            std::move(children))
                          .padding(UI::Insets{verticalPadding, 0, verticalPadding, 0})
                          .background([this](QPainter& painter, const QRectF& rect) {
                            RoundedBackground{.borderColor = DC::border(), .cornerRadius = cornerRadius}.paint(
                                painter, rect, Theme::appearanceOf(this));
                          }));
}

}  // namespace Vorna
