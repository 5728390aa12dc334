#pragma once

// The moment of the action whose value each field of each task last received. Saves start on the
// pool and may reach the store actor out of order; a field whose remembered moment is later than a
// save's is left alone by that save, so the last action's value stays.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "app/Sources/Data/SwiftData/TaskChange.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

class TaskFieldMoments {
 public:
  // True, and `moment` remembered, when no later moment is remembered for the field.
  bool admit(const std::string& taskID, TaskChange::Field field, Platform::Date moment);

 private:
  std::mutex mutex_;
  std::map<std::pair<std::string, TaskChange::Field>, Platform::Date> moments_;
};

// The dependency "taskFieldMoments": one memory per dependency base (the program's, or a test's).
struct TaskFieldMomentsKey {
  using Value = std::shared_ptr<TaskFieldMoments>;
  static constexpr std::string_view name = "taskFieldMoments";
  static Value liveValue() { return std::make_shared<TaskFieldMoments>(); }
  static Value testValue() { return std::make_shared<TaskFieldMoments>(); }
};

}  // namespace Vorna
