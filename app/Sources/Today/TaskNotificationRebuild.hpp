#pragma once

// Replaces the pending reminder notifications of tasks with those the stored tasks ask for now.
// The tasks are read first: when the read fails, every pending request stays as it was (a failure
// must not look like "no tasks"). Rebuilds run one at a time; one asked while another runs is
// done once after it, so a rebuild from an older task list never adds its requests after a newer
// one. Reached through the key `taskNotificationRebuild`: one per process.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Today/TaskNotificationRebuildKey.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Log/LoggerFwd.hpp"
#include "platform/Notifications/UserNotificationCenter.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

class TaskNotificationRebuild : public std::enable_shared_from_this<TaskNotificationRebuild> {
 public:
  using ReadTasks = std::function<Platform::Async<Platform::IdentifiedArray<ZelCore::TaskDo>>()>;

  // `read` gives every stored task or throws; none: the task store's `readAllTasks`.
  explicit TaskNotificationRebuild(ReadTasks read = {});

  // Starts a rebuild in the background at utility priority and returns; while one runs, one more
  // is marked to follow it (however often this is called meanwhile).
  void request();
  // One rebuild, now, in the caller's task (the runs that `request` starts are made of these).
  [[nodiscard]] Platform::Async<void> rebuildOnce() const;

  // The identifiers of the pending requests that carry a text "taskID".
  static std::vector<std::string> pendingTaskNotificationIDs(const Platform::UserNotificationCenter& center);

 private:
  [[nodiscard]] Platform::Async<void> run();

  ReadTasks read_;
  Platform::Logger logger_{"TodayFeature"};
  std::mutex mutex_;
  bool running_ = false;
  bool again_ = false;
};

}  // namespace Vorna
