#pragma once

// The new items that change proposals create, built from the fields a proposal may choose. The
// creation tools build with these, and the applier rebuilds what a block carries with them, so
// that a block cannot bring a completed, deleted, encrypted or foreign record, tags, attachments,
// attendees or a repeat rule.

#include <cstdint>
#include <optional>
#include <string>

#include "core/Sources/Models/CalendarSource.hpp"
#include "core/Sources/Models/Event.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

struct ProposedTaskFields {
  std::string id;
  std::string title;
  std::string notes;
  std::string projectID;
  std::string sectionID;  // the project's id for a task without a section
  std::optional<Platform::Date> reminder;
  std::optional<Platform::Date> deadline;
  std::optional<Platform::Date> startDate;
  bool startDateIncludesTime = false;
  std::optional<Platform::Date> endDate;
  bool endDateIncludesTime = false;
  Platform::Date now;  // the creation date

  // The choosable fields of a task; its creation date, or `fallbackNow` without one.
  static ProposedTaskFields of(const ZelCore::TaskDo& task, Platform::Date fallbackNow);
};

struct ProposedEventFields {
  std::string id;
  std::string eventID;
  std::string calendarID;
  std::string color;
  ZelCore::CalendarSource source;
  std::string title;
  Platform::Date startDate;
  Platform::Date endDate;
  bool isAllDay = false;
  std::optional<std::string> location;
  std::string notes;

  static ProposedEventFields of(const ZelCore::Event& event);
};

struct ProposedSectionFields {
  std::string id;
  std::string projectID;
  std::string title;
  std::string color;
  std::int64_t index = 0;

  static ProposedSectionFields of(const ZelCore::ProjectSection& section);
};

// Not done, no reminder alarm, priority 1, one coin, index 0, no tags, attachments, repeat rule,
// completion, deletion or update date, empty user, not encrypted; the before-done pair is the
// task's own project and section.
ZelCore::TaskDo makeProposedTask(const ProposedTaskFields& fields);
// Confirmed, a default event at position 0, with no attendees, tags, creator, organizer, URL,
// repeat rule or decline mode.
ZelCore::Event makeProposedEvent(const ProposedEventFields& fields);
// Empty user, not encrypted, marked as having changes to upload.
ZelCore::ProjectSection makeProposedSection(const ProposedSectionFields& fields);

}  // namespace Vorna
