#pragma once

#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Cloud/Value.hpp"

namespace Vorna {

// A document of "tasks": the task's own coding (every field but "hadChanges", optional ones left
// out), its dates and the attachments' "createdAt" as timestamps. Reading needs "id", "projectID"
// and "sectionID"; a read task has "hadChanges" set.
struct TaskDocument {
  static Platform::Cloud::Map encode(const ZelCore::TaskDo& task);
  // Throws Platform::JsonError naming the first key that failed.
  static ZelCore::TaskDo decode(const Platform::Cloud::Map& fields);
};

}  // namespace Vorna
