#pragma once

// The writes behind the tray's buttons, each one step of the task or section store: the dependency
// key "macTrayStore", so that tests can stand in for the stores.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

struct MacTrayStore {
  // The task stored as it is, in `projectID`, as one "Add Task" undo step that selects it.
  std::function<Platform::Async<void>(std::string id, ZelCore::TaskDo task, std::string projectID)> addTask;
  // One "Move Tasks" undo step.
  std::function<Platform::Async<void>(std::vector<std::string> ids, std::string projectID)> moveTasks;
  // One "Delete Tasks" undo step: tasks not yet deleted go to "deleted", the others for good.
  std::function<Platform::Async<void>(std::vector<std::string> ids)> deleteTasks;
  // An untitled section above the project's others; nothing for an unknown project.
  std::function<Platform::Async<std::optional<ZelCore::ProjectSection>>(std::string projectID)> createSection;
};

struct MacTrayStoreKey {
  using Value = MacTrayStore;
  static constexpr std::string_view name = "macTrayStore";
  // The data manager's task and section stores.
  static MacTrayStore liveValue();
};

}  // namespace Vorna
