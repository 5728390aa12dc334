#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

class TaskDatabase;

// The quick add of a link ("quick-add-today", "quick-add-inbox", "quick-add-project"). Any local
// program or web page can open such a link, so it is held to what the user could do by hand: at
// most one add per second (a fast double press adds one task; the link handler drops and logs the
// rest), and only into the inbox or a project the user has, never into the completed or deleted
// lists.
struct QuickAdd {
  // Seconds that must pass after an accepted quick add before the next is accepted.
  static constexpr double minimumSpacing = 1.0;

  // Whether a quick add at `now` is accepted after the last accepted one. A clock set back since
  // then does not block quick adds.
  static bool admits(std::optional<Platform::Date> lastAccepted, Platform::Date now);

  // Throws QuickAddError::projectNotFound unless `projectID` is "inbox" or the id of one of
  // `projects` other than the built-in "completed" and "deleted" lists.
  static void checkTarget(std::string_view projectID, const Platform::IdentifiedArray<ZelCore::Project>& projects);

  // The add, as the link handler's effect runs it: checks the task's project against
  // "allProjects", adds it as the one undo step "Add Task" and selects it, then records `event`.
  // A failure is logged and shown as the warning "Error creating task" (with "Project not found."
  // for a refused target); nothing is recorded then. Returns whether the task was added.
  [[nodiscard]] static Platform::Async<bool> perform(std::shared_ptr<const TaskDatabase> tasks,
                                                     std::shared_ptr<const AppTracker> tracker, ZelCore::TaskDo task,
                                                     AppTracker::Event event);

  QuickAdd() = delete;
};

}  // namespace Vorna
