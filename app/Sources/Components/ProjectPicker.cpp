/*
 * Builds the project list from the shared areas and projects and feeds it to a `PickerListView`.
 * `entries` works out the lines from its arguments alone; `apply` turns them into headers and rows
 * and is run again when the props, the selection or either shared list changes. The current choice
 * lives in `selected_`, apart from the props, so a row can be marked before the owner answers. A
 * chosen row comes back through its action to `selectProject`.
 */
#include "app/Sources/Components/ProjectPicker.hpp"

#include <algorithm>

#include "app/Sources/Components/PickerListView.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::Area;
using ZelCore::Project;

namespace {
constexpr double headerInset = 4;
}  // namespace

Project ProjectPicker::todayProject() {
  return Project("noArea", false, DC::yellow().light.hexString(), std::nullopt, "", "star.fill", "today", 0, false,
                 false, "", {}, "Today");
}

std::vector<ProjectPicker::Entry> ProjectPicker::entries(const Platform::IdentifiedArray<Area>& areas,
                                                         const Platform::IdentifiedArray<Project>& projects,
                                                         const Props& props) {
  // An empty search text matches everything. The built-in rows pass through the same test, so a
  // search can hide them too.
  const auto matches = [&](const Project& p) {
    return props.searchText.empty() || Platform::Text::localizedCaseInsensitiveContains(p.title, props.searchText);
  };
  std::vector<Entry> out;
  const auto addRow = [&](const Project& p) {
    if (matches(p)) out.push_back({std::nullopt, p});
  };
  if (props.showToday) addRow(todayProject());
  // Inbox has no flag of its own; only the search can leave it out.
  addRow(Project::makeBaseProject("inbox"));
  if (props.showCompleted) addRow(Project::makeBaseProject("completed"));
  if (props.showDeleted) addRow(Project::makeBaseProject("deleted"));

  // Sorted in a copy, since the shared list is passed as const. The sort is stable, so areas with
  // equal indexes keep their stored order.
  std::vector<Area> ordered(areas.begin(), areas.end());
  std::stable_sort(ordered.begin(), ordered.end(), [](const Area& a, const Area& b) { return a.index < b.index; });
  for (const Area& area : ordered) {
    std::vector<Project> listed;
    for (const Project& p : projects) {
      // Base projects are skipped because the built-in rows above stand for them. A project whose
      // `areaID` matches no area in the list does not appear.
      if (p.areaID == area.id && !p.baseProject && !p.isCompleted && matches(p)) listed.push_back(p);
    }
    // An area with nothing to offer shows nothing, not even its header.
    if (listed.empty()) continue;
    std::stable_sort(listed.begin(), listed.end(), [](const Project& a, const Project& b) { return a.index < b.index; });
    // The header goes in right before its projects. With area A (index 2) holding one open
    // project, B (index 1) only completed ones and C (index 0) two open ones, the result is C, its
    // two rows, A, its row.
    out.push_back({area, std::nullopt});
    for (auto& p : listed) out.push_back({std::nullopt, std::move(p)});
  }
  return out;
}

ProjectPicker::ProjectPicker(Props props, QWidget* parent)
    : ControlWidget(parent),
      props_(std::move(props)),
      selected_(props_.selectedProjectID),
      areas_(SharedKeys::allAreas),
      projects_(SharedKeys::allProjects) {
  using namespace UI::Build;
  // The list has to exist before the first `apply` below, which writes to `list_`.
  UI::Box::make(this, vstack({.spacing = 0, .alignment = UI::Alignment::fill}, control(list_, PickerListView::Props{})));
  // The lists are read as they are now, and again whenever they change while the panel is open.
  const auto same = [](const auto& v) { return v; };
  // The values handed over are ignored, because `apply` reads both lists afresh: a change in one
  // still needs the other to build the entries.
  const auto render = [this](const auto&, const auto&, const UI::Transaction& tx) { apply(tx); };
  host_.onChange(projects_, same, render);
  host_.onChange(areas_, same, render);
  apply(UI::Transaction::none());
}

ProjectPicker::~ProjectPicker() = default;

void ProjectPicker::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  // The owner's selection replaces a choice made here, even when it is empty.
  selected_ = props_.selectedProjectID;
  apply(tx);
}

void ProjectPicker::apply(const UI::Transaction& tx) {
  const auto all = entries(areas_.value(), projects_.value(), props_);
  PickerListView::Props list{.width = width, .maxHeight = maxHeight, .contentPadding = {ZelCore::SpacingManager::defaultSpacing, 0, ZelCore::SpacingManager::defaultSpacing, 0}};
  for (const Entry& e : all) {
    if (e.area) {
      // The prefix keeps an area's key apart from a project's with the same id, as keys must be
      // unique in the list.
      list.items.push_back({.key = "area:" + e.area->id,
                            .header = PickerListView::Header{.title = QString::fromStdString(e.area->title),
                                                             .icon = e.area->icon,
                                                             .style = ZelCore::TextStyle::subheadline,
                                                             .padding = {ZelCore::SpacingManager::large, headerInset, ZelCore::SpacingManager::defaultSpacing, headerInset}}});
      continue;
    }
    const Project& p = *e.project;
    const bool selected = selected_ && *selected_ == p.id;
    // The action holds its own copy of the project, because `all` is gone once `apply` returns
    // while the row can be pressed much later.
    list.items.push_back({.key = p.id,
                          .row = {.buttonStyle = ZelButtonStyle::primary,
                                  .icon = p.icon,
                                  .iconColor = ZelCore::ThemedColor::same(ZelCore::Color::fromHex(p.color)),
                                  .title = LocalizedStringKey(p.title),
                                  .titleColor = DC::neutral(),
                                  .isSelected = selected,
                                  .isInsideOverlay = true,
                                  .autoSizing = true,
                                  .action = [this, p] { selectProject(p); }}});
    // When the selected project is filtered out, no focus entry is set and the list falls back to
    // its first row.
    if (selected) list.focusEntry = p.id;
  }
  list_->setProps(std::move(list), tx);
}

// Marks the row first, then tells the owner, then closes the panel. `project` lives inside the
// row's action, which `apply` replaces; the copy that `PickerButton::activated` runs from keeps it
// alive until this returns.
void ProjectPicker::selectProject(const Project& project) {
  selected_ = project.id;
  apply(UI::Transaction::current());
  // Called through a copy, so the callback survives if the owner answers with `setProps`, which
  // replaces `props_`.
  if (auto selected = props_.onProjectSelected) selected(project);
  selectorDismissHandler(*this)();
}

}  // namespace Vorna
