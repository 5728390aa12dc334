#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

// The tasks without a repeat rule that one pass of repeating-task generation knows about, in their
// order, growing as the pass adds instances. It answers "is this day already covered for this
// repeating task?" through an index by title and day, so a pass over many tasks and many due days
// stays linear instead of scanning the whole list for every candidate day.
class KnownTaskList {
 public:
  KnownTaskList() = default;
  explicit KnownTaskList(std::vector<ZelCore::TaskDo> tasks);

  const std::vector<ZelCore::TaskDo>& tasks() const { return tasks_; }
  std::size_t size() const { return tasks_.size(); }
  void append(ZelCore::TaskDo task);

  // Whether a known task other than `repeatingTask` itself, without a rule, with the same title
  // (canonically equivalent text), outside the recently deleted list, starts on the calendar day
  // of `day`. Its time of day, list and completion do not matter.
  bool coversDay(const ZelCore::TaskDo& repeatingTask, Platform::Date day,
                 const Platform::Calendar& calendar);

 private:
  struct Entry {
    std::string id;
    double dayStart = 0;  // the start of the day of its start date
  };

  void rebuildIndex(const Platform::Calendar& calendar);
  void addToIndex(const ZelCore::TaskDo& task);

  std::vector<ZelCore::TaskDo> tasks_;
  // Keyed by the NFC form of the title; each bucket keyed by the start of the day.
  std::unordered_map<std::string, std::unordered_multimap<double, std::string>> index_;
  std::optional<Platform::Calendar> indexedCalendar_;
};

}  // namespace Vorna
