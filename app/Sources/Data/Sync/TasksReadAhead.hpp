#pragma once

#include <cstdint>

#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

// The task list read ahead of a full sync, with the store's count of task writes before the read.
struct TasksReadAhead {
  std::uint64_t taskWrites = 0;
  Platform::IdentifiedArray<ZelCore::TaskDo> tasks;
};

}  // namespace Vorna
