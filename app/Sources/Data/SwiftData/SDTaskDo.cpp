/*
 * Converts a stored task to and from the task model, JSON and the ordered persistence values. Two
 * properties are held as text and interpreted only on conversion: the repeat rule in
 * repeatInterval and the attachment list in attachmentsJSON. initFromTaskDo and update share
 * applyTask, and both toTaskDo overloads share taskFrom, so a new field needs one line in each.
 * The 29 columns declared in entitySchema are repeated in the same order by persistentValues,
 * fromPersistentValues and fromStoredRow, which must be changed together.
 */
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"

#include <utility>

#include "app/Sources/Data/SwiftData/SDRecordCoding.hpp"
#include "core/Sources/Models/Attachment.hpp"
#include "core/Sources/Models/Recurrence.hpp"

namespace Vorna::SDSchemaV1 {
namespace {

using Platform::Date;
using Platform::Json;

// The attachment list as compact JSON text; absent for an empty list or one that cannot be written
// (text that is not UTF-8).
std::optional<std::string> attachmentsText(const std::vector<ZelCore::Attachment>& attachments) {
  // attachmentsFrom turns absent text back into an empty list, so storing nothing for an empty
  // list loses no information.
  if (attachments.empty()) return std::nullopt;
  try {
    Json list = Json::array();
    for (const auto& attachment : attachments) list.push_back(attachment.toJson());
    // Must stay inside the try, because text that is not UTF-8 makes the writing fail here and not
    // when the element is added.
    return list.dump();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The whole list, or nothing at all when any part of the text cannot be read.
std::vector<ZelCore::Attachment> attachmentsFrom(const std::optional<std::string>& text) {
  if (!text) return {};
  try {
    const auto json = Platform::parseJson(*text);
    // Valid JSON of another kind, such as {"a": 1}, parses without an exception, so the catch
    // below would not stop it.
    if (!json.is_array()) return {};
    std::vector<ZelCore::Attachment> attachments;
    for (const auto& element : json) attachments.push_back(ZelCore::Attachment::decode(element));
    // Reached only when each element decoded. If the third of three fails, the two already read
    // are discarded with the local vector, so callers don't see a partial list.
    return attachments;
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

// An absent before-done project or section defaults to the current one: with projectID_ "p1" and
// no beforeDoneProjectID_, both members become "p1". These two must be initialised before
// projectID and sectionID, whose initialisers move the parameters away; C++ follows the order of
// declaration in the class, not the order of this list. completionDate, endRepeatDate,
// lastRepeatDate and repeatInterval have no parameters and keep their declared values.
SDTaskDo::SDTaskDo(std::optional<std::string> beforeDoneProjectID_, std::optional<std::string> beforeDoneSectionID_,
                   std::int64_t coins_, Date creationDate_, std::optional<Date> deadline_,
                   std::optional<Date> deletionDate_, bool done_, std::optional<Date> endDate_,
                   bool endDateIncludesTime_, bool hadChanges_, std::string id_, std::int64_t index_,
                   bool isEncrypted_, std::string notes_, std::int64_t priority_, std::string projectID_,
                   std::optional<Date> reminder_, bool reminderIsAlarm_, std::string sectionID_,
                   std::optional<Date> startDate_, bool startDateIncludesTime_, std::vector<std::string> tags_,
                   std::string title_, std::optional<Date> updatedAt_, std::optional<std::string> attachmentsJSON_)
    : beforeDoneProjectID(beforeDoneProjectID_.value_or(projectID_)),
      beforeDoneSectionID(beforeDoneSectionID_.value_or(sectionID_)),
      coins(coins_),
      creationDate(creationDate_),
      deadline(deadline_),
      deletionDate(deletionDate_),
      done(done_),
      endDate(endDate_),
      endDateIncludesTime(endDateIncludesTime_),
      hadChanges(hadChanges_),
      id(std::move(id_)),
      index(index_),
      isEncrypted(isEncrypted_),
      notes(std::move(notes_)),
      priority(priority_),
      projectID(std::move(projectID_)),
      reminder(reminder_),
      reminderIsAlarm(reminderIsAlarm_),
      sectionID(std::move(sectionID_)),
      startDate(startDate_),
      startDateIncludesTime(startDateIncludesTime_),
      tags(std::move(tags_)),
      title(std::move(title_)),
      updatedAt(updatedAt_),
      attachmentsJSON(std::move(attachmentsJSON_)) {}

// Copies the whole task over the record, so absent optional values clear stored ones. The flag
// matters only for the repeat rule: update passes true, and initFromTaskDo passes false.
void SDTaskDo::applyTask(const ZelCore::TaskDo& task, bool keepUnreadableRule) {
  beforeDoneProjectID = task.beforeDoneProjectID;
  beforeDoneSectionID = task.beforeDoneSectionID;
  coins = task.coins;
  completionDate = task.completionDate;
  // A task without a creation date gets the current time on each call, not the date already stored
  // in the record.
  creationDate = task.creationDate.value_or(Date::now());
  deadline = task.deadline;
  deletionDate = task.deletionDate;
  done = task.done;
  endDate = task.endDate;
  endDateIncludesTime = task.endDateIncludesTime;
  endRepeatDate = task.endRepeatDate;
  hadChanges = task.hadChanges;
  id = task.id;
  index = task.index;
  isEncrypted = task.isEncrypted;
  lastRepeatDate = task.lastRepeatDate;
  notes = task.notes;
  // The column is not optional, so a task without a priority is stored as 1, the same value decode
  // uses for a missing key.
  priority = task.priority.value_or(1);
  projectID = task.projectID;
  reminder = task.reminder;
  reminderIsAlarm = task.reminderIsAlarm;
  // A rule text written by a newer version reads as no rule, yet the task still repeats: saving it
  // must not erase the rule.
  const bool keep = keepUnreadableRule && !task.recurrence && task.isRepeating.value_or(false) &&
                    hasUnreadableRepeatRule();
  // With unreadable text stored, a task marked repeating but carrying no recurrence leaves the
  // text alone. If isRepeating is false or absent, the text is cleared, which is how repeating
  // gets switched off; if the task carries a recurrence, its rule text replaces the old one. The
  // keep test has to run before this assignment, since it examines the stored text.
  if (!keep) repeatInterval = task.recurrence ? std::optional(task.recurrence->rruleString()) : std::nullopt;
  sectionID = task.sectionID;
  startDate = task.startDate;
  startDateIncludesTime = task.startDateIncludesTime;
  tags = task.tags;
  title = task.title;
  updatedAt = task.updatedAt;
  // The text is rebuilt from the task's list on each call, so an empty list removes what was
  // stored.
  attachmentsJSON = attachmentsText(task.attachments);
}

SDTaskDo SDTaskDo::initFromTaskDo(const ZelCore::TaskDo& task) {
  SDTaskDo record;
  // A new record has no earlier rule to protect, so a repeating task without a recurrence is
  // stored with no rule text.
  record.applyTask(task, false);
  return record;
}

void SDTaskDo::update(const ZelCore::TaskDo& task) { applyTask(task, true); }

// False when there is no text at all, so it separates a task that does not repeat from one whose
// rule cannot be understood. applyTask relies on that difference.
bool SDTaskDo::hasUnreadableRepeatRule() const {
  return repeatInterval.has_value() && !ZelCore::Recurrence::fromStoredText(*repeatInterval).has_value();
}

// Both conversions in one place: each field is forwarded once, so it is copied from a record that
// stays and moved out of one that goes.
template <class Record>
ZelCore::TaskDo SDTaskDo::taskFrom(Record&& r) {
  // Forwarding r repeatedly is valid because each use takes a single, different member; a
  // moved-from member must not be read again further down. hadChanges is the one persisted column
  // that is not carried over.
  ZelCore::TaskDo::Fields fields;
  fields.beforeDoneProjectID = std::forward<Record>(r).beforeDoneProjectID;
  fields.beforeDoneSectionID = std::forward<Record>(r).beforeDoneSectionID;
  fields.coins = std::forward<Record>(r).coins;
  fields.creationDate = std::forward<Record>(r).creationDate;
  fields.completionDate = std::forward<Record>(r).completionDate;
  fields.deadline = std::forward<Record>(r).deadline;
  fields.deletionDate = std::forward<Record>(r).deletionDate;
  fields.done = std::forward<Record>(r).done;
  fields.endDate = std::forward<Record>(r).endDate;
  fields.endDateIncludesTime = std::forward<Record>(r).endDateIncludesTime;
  fields.endRepeatDate = std::forward<Record>(r).endRepeatDate;
  fields.id = std::forward<Record>(r).id;
  fields.index = std::forward<Record>(r).index;
  fields.isEncrypted = std::forward<Record>(r).isEncrypted;
  // Taken from the presence of the text, not from whether it parses. For unreadable text the task
  // has isRepeating true and no recurrence, the very pair applyTask looks for when it decides to
  // keep the stored rule.
  fields.isRepeating = r.repeatInterval.has_value();
  fields.lastRepeatDate = std::forward<Record>(r).lastRepeatDate;
  fields.notes = std::forward<Record>(r).notes;
  fields.priority = std::forward<Record>(r).priority;
  fields.projectID = std::forward<Record>(r).projectID;
  // Uses r without forwarding, as does the attachment line, because the text is only parsed and
  // not handed on.
  fields.recurrence = r.repeatInterval ? ZelCore::Recurrence::fromStoredText(*r.repeatInterval) : std::nullopt;
  fields.reminder = std::forward<Record>(r).reminder;
  fields.reminderIsAlarm = std::forward<Record>(r).reminderIsAlarm;
  fields.sectionID = std::forward<Record>(r).sectionID;
  fields.startDate = std::forward<Record>(r).startDate;
  fields.startDateIncludesTime = std::forward<Record>(r).startDateIncludesTime;
  fields.tags = std::forward<Record>(r).tags;
  fields.title = std::forward<Record>(r).title;
  fields.updatedAt = std::forward<Record>(r).updatedAt;
  // The record has no user id column, so the task leaves here with an empty one.
  fields.userID = "";
  fields.attachments = attachmentsFrom(r.attachmentsJSON);
  return ZelCore::TaskDo(std::move(fields));
}

// Chosen for a named record: strings and tags are copied and the record stays usable.
ZelCore::TaskDo SDTaskDo::toTaskDo() const& { return taskFrom(*this); }

// Chosen for a temporary or a record passed through std::move. Its strings and tags are moved out,
// so it should not be read afterwards.
ZelCore::TaskDo SDTaskDo::toTaskDo() && { return taskFrom(std::move(*this)); }

void SDTaskDo::encode(Json& out) const {
  using SDRecordCoding::orNull;
  using SDRecordCoding::value;
  out = Json::object();
  out["beforeDoneProjectID"] = beforeDoneProjectID;
  out["beforeDoneSectionID"] = beforeDoneSectionID;
  out["coins"] = coins;
  out["completionDate"] = orNull(completionDate);
  // Dates need the conversion in value, and this one is not optional, so it doesn't go through
  // orNull.
  out["creationDate"] = value(creationDate);
  out["deadline"] = orNull(deadline);
  out["deletionDate"] = orNull(deletionDate);
  out["done"] = done;
  out["endDate"] = orNull(endDate);
  out["endDateIncludesTime"] = endDateIncludesTime;
  out["endRepeatDate"] = orNull(endRepeatDate);
  out["hadChanges"] = hadChanges;
  out["id"] = id;
  out["index"] = index;
  out["isEncrypted"] = isEncrypted;
  out["lastRepeatDate"] = orNull(lastRepeatDate);
  out["notes"] = notes;
  out["priority"] = priority;
  out["projectID"] = projectID;
  out["reminder"] = orNull(reminder);
  out["reminderIsAlarm"] = reminderIsAlarm;
  // The rule is written as its stored text without being parsed, so a rule this code cannot read
  // still passes through JSON unchanged. The same holds for attachmentsJSON.
  out["repeatInterval"] = orNull(repeatInterval);
  out["sectionID"] = sectionID;
  out["startDate"] = orNull(startDate);
  out["startDateIncludesTime"] = startDateIncludesTime;
  out["tags"] = tags;
  out["title"] = title;
  out["updatedAt"] = orNull(updatedAt);
  out["attachmentsJSON"] = orNull(attachmentsJSON);
}

Json SDTaskDo::toJson() const {
  Json out;
  encode(out);
  return out;
}

SDTaskDo SDTaskDo::decode(const Json& json) {
  using Platform::optional;
  using Platform::valueOr;
  Platform::requireObject(json);
  SDTaskDo record;
  // The fallback is "inbox" and not the project the JSON names, unlike in the constructor: {"id":
  // "t", "projectID": "p1"} gives projectID "p1" but beforeDoneProjectID "inbox".
  record.beforeDoneProjectID = valueOr<std::string>(json, "beforeDoneProjectID", "inbox");
  record.beforeDoneSectionID = valueOr<std::string>(json, "beforeDoneSectionID", "inbox");
  record.coins = valueOr<std::int64_t>(json, "coins", 1);
  record.completionDate = optional<Date>(json, "completionDate");
  // The current time is taken on each decode but used only when the key is missing.
  record.creationDate = valueOr<Date>(json, "creationDate", Date::now());
  record.deadline = optional<Date>(json, "deadline");
  record.deletionDate = optional<Date>(json, "deletionDate");
  record.done = valueOr<bool>(json, "done", false);
  record.endDate = optional<Date>(json, "endDate");
  record.endDateIncludesTime = valueOr<bool>(json, "endDateIncludesTime", false);
  record.endRepeatDate = optional<Date>(json, "endRepeatDate");
  record.hadChanges = valueOr<bool>(json, "hadChanges", false);
  // The one key without a fallback. A missing index becomes 0 here, whereas a project's JSON has
  // to supply it.
  record.id = Platform::require<std::string>(json, "id");
  record.index = valueOr<std::int64_t>(json, "index", 0);
  record.isEncrypted = valueOr<bool>(json, "isEncrypted", false);
  record.lastRepeatDate = optional<Date>(json, "lastRepeatDate");
  record.notes = valueOr<std::string>(json, "notes", "");
  record.priority = valueOr<std::int64_t>(json, "priority", 1);
  record.projectID = valueOr<std::string>(json, "projectID", "inbox");
  record.reminder = optional<Date>(json, "reminder");
  record.reminderIsAlarm = valueOr<bool>(json, "reminderIsAlarm", false);
  // Not checked here; unreadable text is accepted and shows up later through
  // hasUnreadableRepeatRule.
  record.repeatInterval = optional<std::string>(json, "repeatInterval");
  record.sectionID = valueOr<std::string>(json, "sectionID", "inbox");
  record.startDate = optional<Date>(json, "startDate");
  record.startDateIncludesTime = valueOr<bool>(json, "startDateIncludesTime", false);
  record.tags = valueOr<std::vector<std::string>>(json, "tags", {});
  record.title = valueOr<std::string>(json, "title", "");
  record.updatedAt = optional<Date>(json, "updatedAt");
  record.attachmentsJSON = optional<std::string>(json, "attachmentsJSON");
  return record;
}

const Platform::EntitySchema& SDTaskDo::entitySchema() {
  using Platform::PropertyType;
  // Built once on first use. As in the other records, the first flag marks the std::optional
  // members and the second is set only for id. The pairs at the end are given by column name, so
  // renaming a column means changing them too.
  static const Platform::EntitySchema schema{
      "SDTaskDo",
      {
          {"beforeDoneProjectID", PropertyType::text, false, false},
          {"beforeDoneSectionID", PropertyType::text, false, false},
          {"coins", PropertyType::integer, false, false},
          {"completionDate", PropertyType::date, true, false},
          {"creationDate", PropertyType::date, false, false},
          {"deadline", PropertyType::date, true, false},
          {"deletionDate", PropertyType::date, true, false},
          {"done", PropertyType::boolean, false, false},
          {"endDate", PropertyType::date, true, false},
          {"endDateIncludesTime", PropertyType::boolean, false, false},
          {"endRepeatDate", PropertyType::date, true, false},
          {"hadChanges", PropertyType::boolean, false, false},
          {"id", PropertyType::text, false, true},
          {"index", PropertyType::integer, false, false},
          {"isEncrypted", PropertyType::boolean, false, false},
          {"lastRepeatDate", PropertyType::date, true, false},
          {"notes", PropertyType::text, false, false},
          {"priority", PropertyType::integer, false, false},
          {"projectID", PropertyType::text, false, false},
          {"reminder", PropertyType::date, true, false},
          {"reminderIsAlarm", PropertyType::boolean, false, false},
          {"repeatInterval", PropertyType::text, true, false},
          {"sectionID", PropertyType::text, false, false},
          {"startDate", PropertyType::date, true, false},
          {"startDateIncludesTime", PropertyType::boolean, false, false},
          {"tags", PropertyType::textList, false, false},
          {"title", PropertyType::text, false, false},
          {"updatedAt", PropertyType::date, true, false},
          {"attachmentsJSON", PropertyType::text, true, false},
      },
      // The workspace limits count tasks per list and section; a list's page reads the tasks of
      // one section, and a new task's index follows the greatest of its section.
      {{"projectID", "sectionID"}, {"sectionID", "index"}}};
  return schema;
}

namespace {

// The values in the order given, each made once and moved in (a braced list would copy each).
template <class... Fields>
Platform::RecordValues valuesOf(const Fields&... fields) {
  Platform::RecordValues values;
  // The size is known at compile time, so the list is allocated once. The comma fold that follows
  // runs from left to right, which keeps the values in argument order.
  values.reserve(sizeof...(Fields));
  (values.push_back(Platform::persistentValue(fields)), ...);
  return values;
}

}  // namespace

Platform::RecordValues SDTaskDo::persistentValues() const {
  // Each position must match the schema, for instance id at 12, tags at 25 and attachmentsJSON at
  // 28.
  return valuesOf(beforeDoneProjectID, beforeDoneSectionID, coins, completionDate, creationDate, deadline,
                  deletionDate, done, endDate, endDateIncludesTime, endRepeatDate, hadChanges, id, index,
                  isEncrypted, lastRepeatDate, notes, priority, projectID, reminder, reminderIsAlarm,
                  repeatInterval, sectionID, startDate, startDateIncludesTime, tags, title, updatedAt,
                  attachmentsJSON);
}

SDTaskDo SDTaskDo::fromPersistentValues(const Platform::RecordValues& v) {
  using Platform::fromPersistentValue;
  // Each of the 29 persisted members is replaced below, so no default value remains in them. v
  // must hold that many values in schema order.
  SDTaskDo r;
  r.beforeDoneProjectID = fromPersistentValue<std::string>(v[0]);
  r.beforeDoneSectionID = fromPersistentValue<std::string>(v[1]);
  r.coins = fromPersistentValue<std::int64_t>(v[2]);
  r.completionDate = fromPersistentValue<std::optional<Date>>(v[3]);
  r.creationDate = fromPersistentValue<Date>(v[4]);
  r.deadline = fromPersistentValue<std::optional<Date>>(v[5]);
  r.deletionDate = fromPersistentValue<std::optional<Date>>(v[6]);
  r.done = fromPersistentValue<bool>(v[7]);
  r.endDate = fromPersistentValue<std::optional<Date>>(v[8]);
  r.endDateIncludesTime = fromPersistentValue<bool>(v[9]);
  r.endRepeatDate = fromPersistentValue<std::optional<Date>>(v[10]);
  r.hadChanges = fromPersistentValue<bool>(v[11]);
  r.id = fromPersistentValue<std::string>(v[12]);
  r.index = fromPersistentValue<std::int64_t>(v[13]);
  r.isEncrypted = fromPersistentValue<bool>(v[14]);
  r.lastRepeatDate = fromPersistentValue<std::optional<Date>>(v[15]);
  r.notes = fromPersistentValue<std::string>(v[16]);
  r.priority = fromPersistentValue<std::int64_t>(v[17]);
  r.projectID = fromPersistentValue<std::string>(v[18]);
  r.reminder = fromPersistentValue<std::optional<Date>>(v[19]);
  r.reminderIsAlarm = fromPersistentValue<bool>(v[20]);
  r.repeatInterval = fromPersistentValue<std::optional<std::string>>(v[21]);
  r.sectionID = fromPersistentValue<std::string>(v[22]);
  r.startDate = fromPersistentValue<std::optional<Date>>(v[23]);
  r.startDateIncludesTime = fromPersistentValue<bool>(v[24]);
  // Read as TextList, the persistence layer's type for a textList column, and then assigned to the
  // member.
  r.tags = fromPersistentValue<Platform::TextList>(v[25]);
  r.title = fromPersistentValue<std::string>(v[26]);
  r.updatedAt = fromPersistentValue<std::optional<Date>>(v[27]);
  r.attachmentsJSON = fromPersistentValue<std::optional<std::string>>(v[28]);
  return r;
}

SDTaskDo SDTaskDo::fromStoredRow(Platform::RowReader& row) {
  SDTaskDo r;
  // Fills the members directly from the row, with no value list in between. The order has to equal
  // that of valuesOf's arguments in persistentValues; many neighbours share a type, such as
  // deadline and deletionDate, so the compiler would not notice a swap.
  row(r.beforeDoneProjectID, r.beforeDoneSectionID, r.coins, r.completionDate, r.creationDate, r.deadline,
      r.deletionDate, r.done, r.endDate, r.endDateIncludesTime, r.endRepeatDate, r.hadChanges, r.id, r.index,
      r.isEncrypted, r.lastRepeatDate, r.notes, r.priority, r.projectID, r.reminder, r.reminderIsAlarm,
      r.repeatInterval, r.sectionID, r.startDate, r.startDateIncludesTime, r.tags, r.title, r.updatedAt,
      r.attachmentsJSON);
  return r;
}

}  // namespace Vorna::SDSchemaV1
