#pragma once

// The tray's idle row on a project page: New Task (Ctrl+N) adds an empty task to the project and
// opens it; New Section (Ctrl+S, not in the inbox) adds an untitled section above the project's
// others. "completed" and "deleted" offer neither. Each press starts its own add and returns; a
// failure shows in the warning banner ("Error creating task", or a reached limit's own message;
// "Error creating section").

#include <memory>
#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

class ZelIconButton;

class MacProjectTray final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::string projectID;
  };
  static constexpr double spacing = 6;
  static constexpr double buttonHorizontalPadding = ZelCore::SpacingManager::medium;

  explicit MacProjectTray(Props props, QWidget* parent = nullptr);

  ZelIconButton* newTaskButton() const { return newTask_; }
  ZelIconButton* newSectionButton() const { return newSection_; }

  static bool offersNewTask(const std::string& projectID);
  static bool offersNewSection(const std::string& projectID);

  // The adds behind the buttons, on the main actor.
  static Platform::Async<void> addTaskToProject(std::string projectID);
  static Platform::Async<void> addSectionToProject(std::string projectID);

 private:
  Props props_;
  ZelIconButton* newTask_ = nullptr;
  ZelIconButton* newSection_ = nullptr;
};

}  // namespace Vorna
