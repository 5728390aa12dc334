#pragma once

// The fields one save changes on a stored task, and only those. Fields left unset keep the stored
// value, so two saves of different fields never undo each other.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Sources/Models/Attachment.hpp"
#include "core/Sources/Models/Recurrence.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

struct TaskChange {
  // The fields a change can name, each ordered on its own by the moment of the action.
  enum class Field {
    title,
    notes,
    tags,
    startDate,
    startDateIncludesTime,
    endDate,
    endDateIncludesTime,
    deadline,
    reminder,
    reminderIsAlarm,
    isRepeating,
    recurrence,
    priority,
  };

  std::optional<std::string> title;
  std::optional<std::string> notes;
  std::optional<std::vector<std::string>> tags;
  std::optional<std::optional<Platform::Date>> startDate;
  std::optional<bool> startDateIncludesTime;
  std::optional<std::optional<Platform::Date>> endDate;
  std::optional<bool> endDateIncludesTime;
  std::optional<std::optional<Platform::Date>> deadline;
  std::optional<std::optional<Platform::Date>> reminder;
  std::optional<bool> reminderIsAlarm;
  std::optional<std::optional<bool>> isRepeating;
  std::optional<std::optional<ZelCore::Recurrence>> recurrence;
  std::optional<std::optional<std::int64_t>> priority;
  // With a new start: an existing reminder moves by as much as the start did (onto the new start
  // when there was none), so its lead stays. Applies only when the start is applied.
  bool reminderFollowsStart = false;
  // Attachments are added and removed on the stored list itself, never written as a whole.
  std::vector<ZelCore::Attachment> appendAttachments;
  std::optional<std::string> removeAttachmentID;

  // The fields this change names.
  std::vector<Field> fields() const;
  // Writes the named field of this change into `task`.
  void applyField(Field field, ZelCore::TaskDo& task) const;
  // Applies the attachment operations.
  void applyAttachments(ZelCore::TaskDo& task) const;
};

}  // namespace Vorna
