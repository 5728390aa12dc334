#pragma once

// The short conversation `vorna-load-fixture` leaves for the assistant, dated `now`: a question,
// an answer naming two of the sample tasks and suggesting follow-ups, and a live proposal to
// rename and schedule the first of them, which its row offers to accept or reject. (The pending
// store lives in the process only: the panel of proposed changes fills from the assistant's own
// proposals.)

#include <optional>
#include <vector>

#include "app/Sources/Data/Models/AIChatThread.hpp"
#include "app/Sources/Intelligence/AIChangeProposal.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna::Tools {

struct ChatThreadFixture {
  struct Made {
    AIChatThread thread;
    AIChangeProposal proposal;
  };
  // Over the first two open tasks of `tasks`; none without two.
  static std::optional<Made> make(const std::vector<ZelCore::TaskDo>& tasks, Platform::Date now);
  // Stores the conversation and writes its file at once. False when the tasks give none.
  static bool write(const std::vector<ZelCore::TaskDo>& tasks, Platform::Date now);
};

}  // namespace Vorna::Tools
