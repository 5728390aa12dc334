#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ZelCore {
struct Project;
}

namespace Vorna {

// A task list a panel applet can be set to show: the Today list, or one open project.
struct TaskListWidgetEntity {
  static constexpr std::string_view todayID = "task-list.today";
  static constexpr std::string_view projectPrefix = "task-list.project.";

  std::string id;
  std::string title;
  std::string colorHex;
  std::string icon;
  bool isToday = false;
  std::optional<std::string> projectID;

  bool operator==(const TaskListWidgetEntity&) const = default;

  // "Today" in the palette's yellow with a star.
  static TaskListWidgetEntity today();
  static TaskListWidgetEntity from(const ZelCore::Project& project);
  // One compact JSON object, the fields in this order, projectID left out when absent.
  std::string jsonLine() const;
};

}  // namespace Vorna
