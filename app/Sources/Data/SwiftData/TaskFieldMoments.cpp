/*
 * Decides under one lock whether a field's value may be written; an equal moment passes, an
 * earlier one is refused.
 */
#include "app/Sources/Data/SwiftData/TaskFieldMoments.hpp"

namespace Vorna {

bool TaskFieldMoments::admit(const std::string& taskID, TaskChange::Field field, Platform::Date moment) {
  const std::lock_guard lock(mutex_);
  auto [at, inserted] = moments_.try_emplace({taskID, field}, moment);
  if (inserted) return true;
  if (at->second > moment) return false;
  at->second = moment;
  return true;
}

}  // namespace Vorna
