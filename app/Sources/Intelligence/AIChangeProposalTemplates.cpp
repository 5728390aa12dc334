/*
 * Reduces tasks, events and sections to the fields a proposal may choose, and builds full records
 * from those fields with everything else set to fixed values. Passing a record through of() and
 * then the matching make function therefore keeps the chosen fields and resets the rest. Nothing
 * is checked or stored here.
 */
#include "app/Sources/Intelligence/AIChangeProposalTemplates.hpp"

#include <utility>

namespace Vorna {

// `now` becomes the creation date of the rebuilt task, so a task that has one keeps it;
// fallbackNow counts only when it has none.
ProposedTaskFields ProposedTaskFields::of(const ZelCore::TaskDo& task, Platform::Date fallbackNow) {
  return ProposedTaskFields{
      .id = task.id,
      .title = task.title,
      .notes = task.notes,
      .projectID = task.projectID,
      .sectionID = task.sectionID,
      .reminder = task.reminder,
      .deadline = task.deadline,
      .startDate = task.startDate,
      .startDateIncludesTime = task.startDateIncludesTime,
      .endDate = task.endDate,
      .endDateIncludesTime = task.endDateIncludesTime,
      .now = task.creationDate.value_or(fallbackNow),
  };
}

// Attendees, organizer, recurrence and url have no place in these fields, so they are lost here.
ProposedEventFields ProposedEventFields::of(const ZelCore::Event& event) {
  return ProposedEventFields{
      .id = event.id,
      .eventID = event.eventID,
      .calendarID = event.calendarID,
      .color = event.color,
      .source = event.source,
      .title = event.title,
      .startDate = event.startDate,
      .endDate = event.endDate,
      .isAllDay = event.isAllDay,
      .location = event.location,
      .notes = event.notes,
  };
}

ProposedSectionFields ProposedSectionFields::of(const ZelCore::ProjectSection& section) {
  return ProposedSectionFields{
      .id = section.id,
      .projectID = section.projectID,
      .title = section.title,
      .color = section.color,
      .index = section.index,
  };
}

// A finished task of priority 3 sent through of() and back comes out not done, with priority 1 and
// index 0, but with the same id, title and dates.
ZelCore::TaskDo makeProposedTask(const ProposedTaskFields& fields) {
  ZelCore::TaskDo::Fields task;
  task.coins = 1;
  task.creationDate = fields.now;
  task.deadline = fields.deadline;
  task.done = false;
  task.endDate = fields.endDate;
  task.endDateIncludesTime = fields.endDateIncludesTime;
  task.id = fields.id;
  task.index = 0;
  task.isEncrypted = false;
  task.isRepeating = false;
  task.notes = fields.notes;
  task.priority = 1;
  task.projectID = fields.projectID;
  task.reminder = fields.reminder;
  // The reminder itself is kept, but never as an alarm.
  task.reminderIsAlarm = false;
  task.sectionID = fields.sectionID;
  task.startDate = fields.startDate;
  task.startDateIncludesTime = fields.startDateIncludesTime;
  task.title = fields.title;
  return ZelCore::TaskDo(std::move(task));
}

// The result is always a single confirmed event of the default type: a weekly meeting with guests
// comes back with its title and times, but without recurrence or attendees.
ZelCore::Event makeProposedEvent(const ProposedEventFields& fields) {
  return ZelCore::Event(ZelCore::Event::Init{
      .autoDeclineMode = std::nullopt,
      .attendees = {},
      .calendarID = fields.calendarID,
      .color = fields.color,
      .creator = std::nullopt,
      .endDate = fields.endDate,
      .eventID = fields.eventID,
      .id = fields.id,
      .isAllDay = fields.isAllDay,
      .location = fields.location,
      .notes = fields.notes,
      .organizer = std::nullopt,
      .position = 0,
      .recurrence = std::nullopt,
      .recurringEventId = std::nullopt,
      .source = fields.source,
      .startDate = fields.startDate,
      .status = ZelCore::EventStatus::confirmed,
      .title = fields.title,
      .type = ZelCore::EventType::defaultEvent,
      .url = std::nullopt,
  });
}

// The color, id, projectID and title go in by position, so the compiler may not notice two of them
// exchanged.
ZelCore::ProjectSection makeProposedSection(const ProposedSectionFields& fields) {
  return ZelCore::ProjectSection(fields.color, true, fields.id, fields.index, false, fields.projectID, fields.title);
}

}  // namespace Vorna
