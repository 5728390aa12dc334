/*
 * Looks up whether a title already occupies a day in an index by title and then by day start. The
 * index is built by the first coversDay, which brings the calendar; append then extends it task by
 * task, and a different calendar makes it start over from tasks_.
 */
#include "app/Sources/Data/TaskUtils/KnownTaskList.hpp"

#include <utility>

#include "platform/Base/Text.hpp"

namespace Vorna {

namespace {
// Tasks in the recently deleted list never cover a day.
constexpr std::string_view deletedListID = "deleted";
}  // namespace

KnownTaskList::KnownTaskList(std::vector<ZelCore::TaskDo> tasks) : tasks_(std::move(tasks)) {}

void KnownTaskList::append(ZelCore::TaskDo task) {
  tasks_.push_back(std::move(task));
  // Before the first lookup there is no calendar to find the day with; the rebuild picks this task
  // up from tasks_.
  if (indexedCalendar_) addToIndex(tasks_.back());
}

void KnownTaskList::addToIndex(const ZelCore::TaskDo& task) {
  if (task.recurrence || !task.startDate || task.projectID == deletedListID) return;
  const double dayStart = indexedCalendar_->startOfDay(*task.startDate).timeIntervalSinceReferenceDate();
  index_[Platform::Text::normalizedNFC(task.title)].emplace(dayStart, task.id);
}

void KnownTaskList::rebuildIndex(const Platform::Calendar& calendar) {
  index_.clear();
  indexedCalendar_ = calendar;
  for (const auto& task : tasks_) addToIndex(task);
}

bool KnownTaskList::coversDay(const ZelCore::TaskDo& repeatingTask, Platform::Date day,
                              const Platform::Calendar& calendar) {
  // One pass uses one calendar; another one (a different zone) changes which day a task is on.
  if (!indexedCalendar_ || !(*indexedCalendar_ == calendar)) rebuildIndex(calendar);
  const auto bucket = index_.find(Platform::Text::normalizedNFC(repeatingTask.title));
  if (bucket == index_.end()) return false;
  const double dayStart = calendar.startOfDay(day).timeIntervalSinceReferenceDate();
  const auto [first, last] = bucket->second.equal_range(dayStart);
  // Several tasks can share title and day: for the repeating task "a", the ids "a" and "b" give
  // true, "a" alone false.
  for (auto it = first; it != last; ++it) {
    if (it->second != repeatingTask.id) return true;
  }
  return false;
}

}  // namespace Vorna
