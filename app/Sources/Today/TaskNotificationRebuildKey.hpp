#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

class TaskNotificationRebuild;

struct TaskNotificationRebuildKey {
  using Value = std::shared_ptr<TaskNotificationRebuild>;
  static constexpr std::string_view name = "taskNotificationRebuild";
  static Value liveValue();
  // A real one too: it reads the test's own task store and writes to its notification centre.
  static Value testValue();
};

}  // namespace Vorna
