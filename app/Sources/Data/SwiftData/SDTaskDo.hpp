#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/JsonFwd.hpp"
#include "platform/Persistence/PersistentModel.hpp"
#include "platform/Persistence/RowReader.hpp"

namespace Vorna::SDSchemaV1 {

// The stored form of a task. The rule is kept as text and the attachments as one JSON text; the
// task's user id and repeating flag are not kept. Equality and hashing are the record's persistent
// identity (copies of one record are equal; a record decoded from JSON equals no stored one).
class SDTaskDo {
 public:
  // Every property but completionDate, endRepeatDate, lastRepeatDate and repeatInterval, which
  // start absent. Absent before-completion ids take the project and section.
  SDTaskDo(std::optional<std::string> beforeDoneProjectID, std::optional<std::string> beforeDoneSectionID,
           std::int64_t coins, Platform::Date creationDate, std::optional<Platform::Date> deadline,
           std::optional<Platform::Date> deletionDate, bool done, std::optional<Platform::Date> endDate,
           bool endDateIncludesTime, bool hadChanges, std::string id, std::int64_t index, bool isEncrypted,
           std::string notes, std::int64_t priority, std::string projectID, std::optional<Platform::Date> reminder,
           bool reminderIsAlarm, std::string sectionID, std::optional<Platform::Date> startDate,
           bool startDateIncludesTime, std::vector<std::string> tags, std::string title,
           std::optional<Platform::Date> updatedAt, std::optional<std::string> attachmentsJSON);

  static SDTaskDo initFromTaskDo(const ZelCore::TaskDo& task);
  // Copies every stored property from the task, id included. A stored rule text this version cannot
  // read is kept when the task has no rule but says it repeats (it came from a newer version).
  void update(const ZelCore::TaskDo& task);
  ZelCore::TaskDo toTaskDo() const&;
  // The same task, its texts and lists moved out of this record rather than copied.
  ZelCore::TaskDo toTaskDo() &&;

  // Whether the stored rule text is present but cannot be read (the task still repeats).
  bool hasUnreadableRepeatRule() const;

  // All 29 keys in declaration order, absent values as null. Reading requires "id"; every other key
  // may be missing or null and then takes its default; a wrong type fails (JsonError).
  Platform::Json toJson() const;
  void encode(Platform::Json& out) const;
  static SDTaskDo decode(const Platform::Json& json);

  // The engine's side.
  static const Platform::EntitySchema& entitySchema();
  Platform::RecordValues persistentValues() const;
  static SDTaskDo fromPersistentValues(const Platform::RecordValues& values);
  static SDTaskDo fromStoredRow(Platform::RowReader& row);

  std::string beforeDoneProjectID;
  std::string beforeDoneSectionID;
  std::int64_t coins = 0;
  std::optional<Platform::Date> completionDate;
  Platform::Date creationDate = Platform::Date::now();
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
  std::optional<Platform::Date> lastRepeatDate;
  std::string notes;
  std::int64_t priority = 1;
  std::string projectID;
  std::optional<Platform::Date> reminder;
  bool reminderIsAlarm = false;
  std::optional<std::string> repeatInterval;
  std::string sectionID;
  std::optional<Platform::Date> startDate;
  bool startDateIncludesTime = false;
  std::vector<std::string> tags;
  std::string title;
  std::optional<Platform::Date> updatedAt;
  std::optional<std::string> attachmentsJSON;

  Platform::PersistentIdentifier persistentModelID = Platform::PersistentIdentifier::makeDetached();

  bool operator==(const SDTaskDo& other) const { return persistentModelID == other.persistentModelID; }

 private:
  SDTaskDo() = default;  // the declared initial values
  void applyTask(const ZelCore::TaskDo& task, bool keepUnreadableRule);
  template <class Record>
  static ZelCore::TaskDo taskFrom(Record&& record);
};

}  // namespace Vorna::SDSchemaV1

namespace Vorna {
using SDTaskDo = SDSchemaV1::SDTaskDo;
}

template <>
struct std::hash<Vorna::SDSchemaV1::SDTaskDo> {
  std::size_t operator()(const Vorna::SDSchemaV1::SDTaskDo& task) const noexcept {
    return std::hash<Platform::PersistentIdentifier>{}(task.persistentModelID);
  }
};
