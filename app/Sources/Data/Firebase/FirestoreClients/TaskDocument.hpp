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
  // Whether the task, sealed as an upload seals it, stays within one document of the service.
  static bool fitsInOneDocument(const ZelCore::TaskDo& task);
};

}  // namespace Vorna
