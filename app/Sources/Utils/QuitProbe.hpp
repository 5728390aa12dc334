#pragma once

#include <optional>
#include <string>

#include "platform/Shared/Shared.hpp"

namespace Vorna {

// For the test of the program's end (VORNA_QUIT_PROBE=<task id>): once the first local load is
// done ("finishedSwiftDataSync"), the task's box is ticked as a row ticks it, with a completion
// that waits a minute, and "completion waiting" is printed. The test then ends the program while
// the completion waits and looks in the store.
class QuitProbe {
 public:
  explicit QuitProbe(std::string taskID);
  QuitProbe(const QuitProbe&) = delete;
  QuitProbe& operator=(const QuitProbe&) = delete;

  // The task named by VORNA_QUIT_PROBE; none when it is not set.
  static std::optional<std::string> requestedTask();

 private:
  void tick();

  std::string taskID_;
  bool ticked_ = false;
  Platform::Shared<bool> loaded_;
  Platform::SharedSubscription watch_;
};

}  // namespace Vorna
