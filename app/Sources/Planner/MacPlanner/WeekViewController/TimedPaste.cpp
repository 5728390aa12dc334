/*
 * Turns copied ids back into records and builds shifted duplicates of them. The ids are looked up
 * in the collections passed in, so an id whose item is gone gives no copy, and a repeated id gives
 * no second one because the ids go through a set. `dayOffset` comes first and looks at both kinds
 * together; its one result then goes to `eventCopies` and `taskCopies`, which keeps the spacing
 * between the pasted items.
 */
#include "app/Sources/Planner/MacPlanner/WeekViewController/TimedPaste.hpp"

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace Vorna {

namespace {

using PasteComponent = Platform::Calendar::Component;

std::unordered_set<std::string> idSet(const std::vector<std::string>& ids) { return {ids.begin(), ids.end()}; }

// An absent date and a date the calendar cannot move both come back as nothing, so callers treat
// them alike.
std::optional<Platform::Date> shifted(std::optional<Platform::Date> date, int offset, const Platform::Calendar& calendar) {
  if (!date) return std::nullopt;
  return calendar.dateByAdding(PasteComponent::day, offset, *date);
}

}  // namespace

int TimedPaste::dayOffset(const TimedClipboardPayload& payload, const Platform::IdentifiedArray<ZelCore::Event>& events,
                          const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks, Platform::Date selectedDate,
                          const Platform::Calendar& calendar, const Platform::TimeZone& timeZone) {
  Platform::Calendar zoned = calendar;
  zoned.setTimeZone(timeZone);
  // Both ends of the count are day starts; with raw times, an item at 18:00 and a selected
  // midnight would come out a day short.
  const Platform::Date target = zoned.startOfDay(selectedDate);
  std::optional<Platform::Date> anchor;
  // Keeps the earliest day start seen. With items on the 4th and 6th and the 10th selected, the
  // anchor is the 4th, the offset 6, and the second item lands on the 12th.
  const auto consider = [&](Platform::Date start) {
    const Platform::Date dayStart = zoned.startOfDay(start);
    if (!anchor || dayStart < *anchor) anchor = dayStart;
  };
  const auto eventIDs = idSet(payload.events);
  const auto taskIDs = idSet(payload.tasks);
  if (!eventIDs.empty()) {
    for (const auto& event : events) {
      if (eventIDs.contains(event.id)) consider(event.startDate);
    }
  }
  if (!taskIDs.empty()) {
    for (const auto& task : tasks) {
      // An undated task cannot set the anchor, but it is still copied by `taskCopies`.
      if (task.startDate && taskIDs.contains(task.id)) consider(*task.startDate);
    }
  }
  if (!anchor) return 0;
  return calendar.dateComponents({PasteComponent::day}, *anchor, target).day.value_or(0);
}

std::vector<ZelCore::Event> TimedPaste::eventCopies(const TimedClipboardPayload& payload,
                                                    const Platform::IdentifiedArray<ZelCore::Event>& events, int offset,
                                                    const Platform::Calendar& calendar, const NewID& newID) {
  std::vector<ZelCore::Event> copies;
  const auto ids = idSet(payload.events);
  if (ids.empty()) return copies;
  for (const auto& event : events) {
    if (!ids.contains(event.id)) continue;
    const auto start = shifted(event.startDate, offset, calendar);
    const auto end = shifted(event.endDate, offset, calendar);
    if (!start || !end) continue;
    ZelCore::Event copy = event;
    // Separate calls, so the two identifiers of a copy are distinct draws.
    copy.id = newID().uuidString();
    copy.eventID = newID().uuidString();
    copy.startDate = *start;
    copy.endDate = *end;
    copy.recurrence.reset();
    copy.recurringEventId.reset();
    copy.originalStartTime.reset();
    copies.push_back(std::move(copy));
  }
  return copies;
}

std::vector<ZelCore::TaskDo> TimedPaste::taskCopies(const TimedClipboardPayload& payload,
                                                    const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks, int offset,
                                                    const Platform::Calendar& calendar, Platform::Date now, const NewID& newID) {
  std::vector<ZelCore::TaskDo> copies;
  const auto ids = idSet(payload.tasks);
  if (ids.empty()) return copies;
  for (const auto& task : tasks) {
    if (!ids.contains(task.id)) continue;
    ZelCore::TaskDo copy = task;
    copy.id = newID().uuidString();
    // Unlike an event, a task may lack dates: one that is absent or cannot be moved is left empty
    // and the task is still copied.
    copy.startDate = shifted(task.startDate, offset, calendar);
    copy.endDate = shifted(task.endDate, offset, calendar);
    copy.creationDate = now;
    copy.done = false;
    copy.completionDate.reset();
    copy.deletionDate.reset();
    copy.updatedAt.reset();
    copy.reminderIsAlarm = false;
    copy.recurrence.reset();
    copy.attachments.clear();
    // A task without a priority gets 1; a set one is kept.
    copy.priority = task.priority.value_or(1);
    copies.push_back(std::move(copy));
  }
  return copies;
}

}  // namespace Vorna
