#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Sources/Models/Attachment.hpp"
#include "core/Sources/Models/Recurrence.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/JsonFwd.hpp"

namespace ZelCore {

// A task. Fields in their fixed order: the order of the initialiser, the document keys, equality
// and hashing. `hadChanges` (pending upload) is never written into a document; a decoded or newly
// built task always has it set.
struct TaskDo {
  // Every field but `hadChanges`, in order, with the defaults of a new task; set the ones you
  // need on a `Fields` value and pass it. Absent `beforeDone…` ids take the current project and
  // section.
  struct Fields {
    std::optional<std::string> beforeDoneProjectID;
    std::optional<std::string> beforeDoneSectionID;
    std::int64_t coins = 1;
    Platform::Date creationDate;
    std::optional<Platform::Date> completionDate;
    std::optional<Platform::Date> deadline;
    std::optional<Platform::Date> deletionDate;
    bool done = false;
    std::optional<Platform::Date> endDate;
    bool endDateIncludesTime = false;
    std::optional<Platform::Date> endRepeatDate;
    std::string id;
    std::int64_t index = 0;
    bool isEncrypted = false;
    std::optional<bool> isRepeating = false;
    std::optional<Platform::Date> lastRepeatDate;
    std::string notes;
    std::int64_t priority = 1;
    std::string projectID;
    std::optional<Recurrence> recurrence;
    std::optional<Platform::Date> reminder;
    bool reminderIsAlarm = false;
    std::string sectionID;
    std::optional<Platform::Date> startDate;
    bool startDateIncludesTime = false;
    std::vector<std::string> tags;
    std::string title;
    std::optional<Platform::Date> updatedAt;
    std::string userID;
    std::vector<Attachment> attachments;
  };

  TaskDo();
  // Copies, moves and comparisons are compiled once, in this type's own file: a task is
  // copied and compared in most of the program's files, and each would otherwise carry its own copy
  // of these member-by-member functions.
  TaskDo(const TaskDo&);
  TaskDo(TaskDo&&) noexcept;
  TaskDo& operator=(const TaskDo&);
  TaskDo& operator=(TaskDo&&) noexcept;
  ~TaskDo();
  explicit TaskDo(Fields fields);

  std::string beforeDoneProjectID;
  std::string beforeDoneSectionID;
  std::int64_t coins = 1;
  std::optional<Platform::Date> creationDate;
  std::optional<Platform::Date> completionDate;
  std::optional<Platform::Date> deadline;
  std::optional<Platform::Date> deletionDate;
  bool done = false;
  std::optional<Platform::Date> endDate;
  bool endDateIncludesTime = false;
  std::optional<Platform::Date> endRepeatDate;
  bool hadChanges = true;
  std::string id;
  std::int64_t index = 0;
  bool isEncrypted = false;
  std::optional<bool> isRepeating;
  std::optional<Platform::Date> lastRepeatDate;
  std::string notes;
  std::optional<std::int64_t> priority;
  std::string projectID;
  std::optional<Recurrence> recurrence;
  std::optional<Platform::Date> reminder;
  bool reminderIsAlarm = false;
  std::string sectionID;
  std::optional<Platform::Date> startDate;
  bool startDateIncludesTime = false;
  std::vector<std::string> tags;
  std::string title;
  std::optional<Platform::Date> updatedAt;
  std::string userID;
  std::vector<Attachment> attachments;

  bool operator==(const TaskDo&) const;

  // The 30 keys in field order (no "hadChanges"); absent optionals are left out.
  Platform::Json toJson() const;
  // Requires "projectID", "sectionID" and "id"; everything else has its default. Errors name the
  // first key that failed.
  static TaskDo decode(const Platform::Json& json);

  // Seals or opens notes, title, every attachment's name and every link's url, all or nothing.
  // Each acts only on the form it expects (plain, respectively sealed).
  void encryptFields(std::string_view passphrase);
  void decryptFields(std::string_view passphrase);

  // Whether this is an older copy of `other` (same id, by `updatedAt` to the whole microsecond the
  // cloud keeps; equal times are not older).
  bool isOlderVersion(const TaskDo& other) const;

  // The day the task is shown on, seen from `reference`: an overdue date-only task rolls forward
  // to the reference itself; tasks in the completed and deleted lists keep their own start.
  std::optional<Platform::Date> effectiveStartDate(Platform::Date reference) const;
};

}  // namespace ZelCore

template <>
struct std::hash<ZelCore::TaskDo> {
  std::size_t operator()(const ZelCore::TaskDo& task) const noexcept;
};
