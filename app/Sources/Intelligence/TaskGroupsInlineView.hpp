#pragma once

// The tasks an answer names, grouped by project in one rounded box: each group the Today page's
// project task list, so selecting, completing and dragging work as there. Ids that name no task
// are left out; a task whose project is gone shows under the inbox, after the present projects.

#include <string>
#include <vector>

#include "app/Sources/DayTasks/ProjectTasksList.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

class ProjectTasksListView;

class TaskGroupsInlineView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::vector<std::string> taskIds;
    Platform::IdentifiedArray<ZelCore::TaskDo> allTasks;
    Platform::IdentifiedArray<ZelCore::Project> allProjects;
  };
  static constexpr double cornerRadius = ZelCore::Radius::card;
  static constexpr double verticalPadding = ZelCore::SpacingManager::defaultSpacing;
  static constexpr double dividerInset = ZelCore::SpacingManager::medium;

  // By project index (a missing project last), the tasks of each by their index; ties keep the
  // order of the ids. Groups that fall back to one project merge, the later tasks after the first's.
  static std::vector<ProjectTasksList> groups(const std::vector<std::string>& taskIds,
                                              const Platform::IdentifiedArray<ZelCore::TaskDo>& allTasks,
                                              const Platform::IdentifiedArray<ZelCore::Project>& allProjects);

  explicit TaskGroupsInlineView(Props props, QWidget* parent = nullptr);
  const std::vector<ProjectTasksListView*>& lists() const { return lists_; }
  int dividers() const { return dividers_; }

 private:
  Props props_;
  std::vector<ProjectTasksListView*> lists_;
  int dividers_ = 0;
};

}  // namespace Vorna
