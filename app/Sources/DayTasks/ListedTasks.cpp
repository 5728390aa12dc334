/*
 * Builds a day's task list as one shared, immutable block holding a collection handle and record
 * pointers, and answers questions about the list by walking those pointers.
 */
#include "app/Sources/DayTasks/ListedTasks.hpp"

#include <algorithm>
#include <utility>

namespace Vorna {

ListedTasks::ListedTasks(Platform::IdentifiedArray<ZelCore::TaskDo> collection, Records records) {
  // An empty list allocates no block and so keeps no collection storage alive; size() then reads
  // as 0.
  if (records.empty()) return;
  held_ = std::make_shared<const Held>(Held{std::move(collection), std::move(records)});
}

bool ListedTasks::contains(const std::string& id) const {
  return std::any_of(begin(), end(), [&id](const ZelCore::TaskDo& task) { return task.id == id; });
}

std::vector<std::string> ListedTasks::ids() const {
  std::vector<std::string> out;
  out.reserve(size());
  for (const ZelCore::TaskDo& task : *this) out.push_back(task.id);
  return out;
}

std::vector<ZelCore::TaskDo> ListedTasks::elements() const { return std::vector<ZelCore::TaskDo>(begin(), end()); }

bool operator==(const ListedTasks& a, const ListedTasks& b) {
  // The same record is the same task: most of two builds from one collection compare by address.
  const auto left = a.records();
  const auto right = b.records();
  // Passing both ends compares lengths too, so a list that is only the beginning of another is
  // unequal.
  return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                    [](const ZelCore::TaskDo* x, const ZelCore::TaskDo* y) { return x == y || *x == *y; });
}

}  // namespace Vorna
