/*
 * Applies a partial edit to a task. A caller asks fields() which fields the change names, may
 * leave some out, and passes each of the others to applyField; attachments go separately through
 * applyAttachments, as they are not among the named fields.
 */
#include "app/Sources/Data/SwiftData/TaskChange.hpp"

#include <algorithm>

namespace Vorna {

std::vector<TaskChange::Field> TaskChange::fields() const {
  std::vector<Field> named;
  const auto add = [&](bool present, Field field) {
    if (present) named.push_back(field);
  };
  add(title.has_value(), Field::title);
  add(notes.has_value(), Field::notes);
  add(tags.has_value(), Field::tags);
  add(startDate.has_value(), Field::startDate);
  add(startDateIncludesTime.has_value(), Field::startDateIncludesTime);
  add(endDate.has_value(), Field::endDate);
  add(endDateIncludesTime.has_value(), Field::endDateIncludesTime);
  add(deadline.has_value(), Field::deadline);
  add(reminder.has_value(), Field::reminder);
  add(reminderIsAlarm.has_value(), Field::reminderIsAlarm);
  add(isRepeating.has_value(), Field::isRepeating);
  add(recurrence.has_value(), Field::recurrence);
  add(priority.has_value(), Field::priority);
  return named;
}

// The field must be one that fields() returned: the optional is dereferenced unchecked. For doubly
// optional fields the outer level means "change this" and an empty inner value clears the task's
// field.
void TaskChange::applyField(Field field, ZelCore::TaskDo& task) const {
  switch (field) {
    case Field::title:
      task.title = *title;
      break;
    case Field::notes:
      task.notes = *notes;
      break;
    case Field::tags:
      task.tags = *tags;
      break;
    case Field::startDate: {
      const auto oldStart = task.startDate;
      task.startDate = *startDate;
      // A start moved from 10:00 to 14:00 takes a 9:45 reminder to 13:45. Clearing the start
      // leaves the reminder alone. Applied in the order of fields(), a reminder named by the same
      // change comes later and wins.
      if (reminderFollowsStart && task.reminder && task.startDate) {
        task.reminder = oldStart ? task.reminder->addingTimeInterval(task.startDate->timeIntervalSince(*oldStart))
                                 : *task.startDate;
      }
      break;
    }
    case Field::startDateIncludesTime:
      task.startDateIncludesTime = *startDateIncludesTime;
      break;
    case Field::endDate:
      task.endDate = *endDate;
      break;
    case Field::endDateIncludesTime:
      task.endDateIncludesTime = *endDateIncludesTime;
      break;
    case Field::deadline:
      task.deadline = *deadline;
      break;
    case Field::reminder:
      task.reminder = *reminder;
      break;
    case Field::reminderIsAlarm:
      task.reminderIsAlarm = *reminderIsAlarm;
      break;
    case Field::isRepeating:
      task.isRepeating = *isRepeating;
      break;
    case Field::recurrence:
      task.recurrence = *recurrence;
      break;
    case Field::priority:
      task.priority = *priority;
      break;
  }
}

void TaskChange::applyAttachments(ZelCore::TaskDo& task) const {
  // Removal runs before appending, so a change can swap an attachment for a new one with the same
  // id. An id not in the list is ignored.
  if (removeAttachmentID) {
    const auto found = std::ranges::find(task.attachments, *removeAttachmentID, &ZelCore::Attachment::id);
    if (found != task.attachments.end()) task.attachments.erase(found);
  }
  task.attachments.insert(task.attachments.end(), appendAttachments.begin(), appendAttachments.end());
}

}  // namespace Vorna
