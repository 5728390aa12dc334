#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

class TaskSearchIndex;

// The process's index, kept while the program runs; a test gets a fresh one.
struct TaskSearchIndexKey {
  using Value = std::shared_ptr<TaskSearchIndex>;
  static constexpr std::string_view name = "taskSearchIndex";
  static Value liveValue();
  static Value testValue();
};

}  // namespace Vorna
