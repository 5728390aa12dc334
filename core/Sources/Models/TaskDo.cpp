/*
 * Builds, stores, seals and compares tasks. Writing and reading a document use the same keys, with
 * missing ones replaced by defaults or left absent, and sealing and opening run through one shared
 * routine that replaces the texts only after all of them have been transformed. The `isEncrypted`
 * flag records which form the texts are in, so it has to change together with them. Equality and
 * the hash cover every member, including the upload flag that documents leave out.
 */
#include "core/Sources/Models/TaskDo.hpp"

#include "core/Sources/Utils/CryptoUtils.hpp"
#include "core/Sources/Utils/Hashing.hpp"
#include "platform/Base/Json.hpp"

namespace ZelCore {

namespace {

// An absent date leaves its key out altogether instead of writing a null.
void putDate(Platform::Json& json, const char* key, const std::optional<Platform::Date>& date) {
  if (date) json[key] = Platform::toJson(*date);
}

std::optional<Platform::Date> readDate(const Platform::Json& json, const char* key) {
  return Platform::optional<Platform::Date>(json, key);
}

// The values that are sealed, in their fixed order.
std::vector<std::string*> sealedFields(TaskDo& task) {
  // These pointers lead into the task itself, so its attachments must not be added, removed or
  // reallocated while the list is in use. A task with one link and one attachment of another kind
  // yields five: notes, title, the link's name and url, and the other's name.
  std::vector<std::string*> fields{&task.notes, &task.title};
  for (Attachment& attachment : task.attachments) {
    fields.push_back(&attachment.name);
    if (attachment.kind == AttachmentKind::link) fields.push_back(&attachment.url);
  }
  return fields;
}

// Works in two passes: the first collects the results without touching the task, the second moves
// them in by position. If `transform` throws, for instance on the third of five values, the task
// still holds all its old texts.
template <class Transform>
void transformAll(TaskDo& task, Transform&& transform) {
  const std::vector<std::string*> fields = sealedFields(task);
  std::vector<std::string> results;
  results.reserve(fields.size());
  for (const std::string* field : fields) results.push_back(transform(*field));
  // Only once every value succeeded does the task take them.
  for (std::size_t i = 0; i < fields.size(); ++i) *fields[i] = std::move(results[i]);
}

}  // namespace

// Members are initialised in the order the struct declares them, so the two `beforeDone…`
// fallbacks copy the project and section ids before those are moved out of `fields`. Declaring
// `projectID` or `sectionID` ahead of them would make the fallbacks read moved-from strings.
TaskDo::TaskDo(Fields fields)
    : beforeDoneProjectID(fields.beforeDoneProjectID.value_or(fields.projectID)),
      beforeDoneSectionID(fields.beforeDoneSectionID.value_or(fields.sectionID)),
      coins(fields.coins),
      creationDate(fields.creationDate),
      completionDate(fields.completionDate),
      deadline(fields.deadline),
      deletionDate(fields.deletionDate),
      done(fields.done),
      endDate(fields.endDate),
      endDateIncludesTime(fields.endDateIncludesTime),
      endRepeatDate(fields.endRepeatDate),
      hadChanges(true),
      id(std::move(fields.id)),
      index(fields.index),
      isEncrypted(fields.isEncrypted),
      isRepeating(fields.isRepeating),
      lastRepeatDate(fields.lastRepeatDate),
      notes(std::move(fields.notes)),
      priority(fields.priority),
      projectID(std::move(fields.projectID)),
      recurrence(std::move(fields.recurrence)),
      reminder(fields.reminder),
      reminderIsAlarm(fields.reminderIsAlarm),
      sectionID(std::move(fields.sectionID)),
      startDate(fields.startDate),
      startDateIncludesTime(fields.startDateIncludesTime),
      tags(std::move(fields.tags)),
      title(std::move(fields.title)),
      updatedAt(fields.updatedAt),
      userID(std::move(fields.userID)),
      attachments(std::move(fields.attachments)) {}

Platform::Json TaskDo::toJson() const {
  Platform::Json json = Platform::Json::object();
  json["beforeDoneProjectID"] = beforeDoneProjectID;
  json["beforeDoneSectionID"] = beforeDoneSectionID;
  json["coins"] = coins;
  putDate(json, "creationDate", creationDate);
  putDate(json, "completionDate", completionDate);
  putDate(json, "deadline", deadline);
  putDate(json, "deletionDate", deletionDate);
  json["done"] = done;
  putDate(json, "endDate", endDate);
  json["endDateIncludesTime"] = endDateIncludesTime;
  putDate(json, "endRepeatDate", endRepeatDate);
  json["id"] = id;
  json["index"] = index;
  json["isEncrypted"] = isEncrypted;
  // Absent and false are different states here: false is written, absent leaves no key, and
  // decoding keeps them apart.
  if (isRepeating) json["isRepeating"] = *isRepeating;
  putDate(json, "lastRepeatDate", lastRepeatDate);
  json["notes"] = notes;
  if (priority) json["priority"] = *priority;
  json["projectID"] = projectID;
  if (recurrence) json["recurrence"] = recurrence->toJson();
  putDate(json, "reminder", reminder);
  json["reminderIsAlarm"] = reminderIsAlarm;
  json["sectionID"] = sectionID;
  putDate(json, "startDate", startDate);
  json["startDateIncludesTime"] = startDateIncludesTime;
  json["tags"] = tags;
  json["title"] = title;
  putDate(json, "updatedAt", updatedAt);
  json["userID"] = userID;
  // A task without attachments still gets the key, with an empty array.
  Platform::Json list = Platform::Json::array();
  for (const Attachment& attachment : attachments) list.push_back(attachment.toJson());
  json["attachments"] = list;
  return json;
}

TaskDo TaskDo::decode(const Platform::Json& json) {
  using Platform::optional;
  using Platform::require;
  using Platform::valueOr;
  Platform::requireObject(json);
  TaskDo task;
  // Project and section are read before the rest because the `beforeDone…` ids fall back to them:
  // a document with only projectID "p1" decodes with "p1" in both project fields. A document
  // lacking both "projectID" and "id" therefore fails on "projectID".
  task.projectID = require<std::string>(json, "projectID");
  task.sectionID = require<std::string>(json, "sectionID");
  task.beforeDoneProjectID = valueOr<std::string>(json, "beforeDoneProjectID", task.projectID);
  task.beforeDoneSectionID = valueOr<std::string>(json, "beforeDoneSectionID", task.sectionID);
  task.coins = valueOr<std::int64_t>(json, "coins", 1);
  task.creationDate = readDate(json, "creationDate");
  task.completionDate = readDate(json, "completionDate");
  task.deadline = readDate(json, "deadline");
  task.deletionDate = readDate(json, "deletionDate");
  task.done = valueOr<bool>(json, "done", false);
  task.endDate = readDate(json, "endDate");
  task.endDateIncludesTime = valueOr<bool>(json, "endDateIncludesTime", false);
  task.endRepeatDate = readDate(json, "endRepeatDate");
  task.id = require<std::string>(json, "id");
  task.index = valueOr<std::int64_t>(json, "index", 0);
  task.isEncrypted = valueOr<bool>(json, "isEncrypted", false);
  task.isRepeating = optional<bool>(json, "isRepeating");
  task.lastRepeatDate = readDate(json, "lastRepeatDate");
  task.notes = valueOr<std::string>(json, "notes", "");
  // A missing priority becomes 1, whereas a missing "isRepeating" stays absent. A task without a
  // priority thus comes back from its own document with priority 1.
  task.priority = valueOr<std::int64_t>(json, "priority", 1);
  task.recurrence = optional<Recurrence>(json, "recurrence");
  task.reminder = readDate(json, "reminder");
  task.reminderIsAlarm = valueOr<bool>(json, "reminderIsAlarm", false);
  task.startDate = readDate(json, "startDate");
  task.startDateIncludesTime = valueOr<bool>(json, "startDateIncludesTime", false);
  task.tags = valueOr<std::vector<std::string>>(json, "tags", {});
  task.title = valueOr<std::string>(json, "title", "");
  task.updatedAt = readDate(json, "updatedAt");
  task.userID = valueOr<std::string>(json, "userID", "");
  task.attachments = valueOr<std::vector<Attachment>>(json, "attachments", {});
  task.hadChanges = true;
  return task;
}

// The check keeps a second call from sealing texts that are already sealed. The flag is set only
// after `transformAll` returns, so a throw leaves both flag and texts in the plain state.
void TaskDo::encryptFields(std::string_view passphrase) {
  if (isEncrypted) return;
  transformAll(*this, [&](const std::string& value) {
    return CryptoUtils::encryptString(value, passphrase);
  });
  isEncrypted = true;
}

// Visits the same fields as sealing does, through the same list, so a field added to
// `sealedFields` is covered in both directions. Tasks sealed earlier would then hold that new
// field in plain form while their flag says sealed.
void TaskDo::decryptFields(std::string_view passphrase) {
  if (!isEncrypted) return;
  transformAll(*this, [&](const std::string& value) {
    return CryptoUtils::decryptString(value, passphrase);
  });
  isEncrypted = false;
}

// A copy without a stamp counts as older than one with a stamp. False does not mean newer: it is
// also the answer for different ids, for two missing stamps and for equal ones. Stamps of 1000001
// and 1000002 microseconds make the first older; with 1000001 on both sides neither is.
bool TaskDo::isOlderVersion(const TaskDo& other) const {
  if (id != other.id) return false;
  if (!updatedAt && !other.updatedAt) return false;
  if (!updatedAt) return true;
  if (!other.updatedAt) return false;
  // At the microsecond, as the cloud keeps stamps: a copy read back from the cloud is the same
  // version as the one sent, and two copies of one microsecond are ordered by the cloud alone (a
  // finer order here let each computer keep its own copy over the other's and send it again).
  return updatedAt->microsecondsSince1970() < other.updatedAt->microsecondsSince1970();
}

// Instants are compared, not calendar days. With a reference of 5 March 09:00, a date-only start
// on 3 March gives 5 March 09:00, and so does one stored as 5 March 00:00. A start of 3 March
// 14:00 that includes its time stays as it is, and so does a start later than the reference.
std::optional<Platform::Date> TaskDo::effectiveStartDate(Platform::Date reference) const {
  if (projectID == "completed" || projectID == "deleted") return startDate;
  if (!startDate) return std::nullopt;
  if (*startDate < reference && !startDateIncludesTime) return reference;
  return startDate;
}

TaskDo::TaskDo() = default;
TaskDo::TaskDo(const TaskDo&) = default;
TaskDo::TaskDo(TaskDo&&) noexcept = default;
TaskDo& TaskDo::operator=(const TaskDo&) = default;
TaskDo& TaskDo::operator=(TaskDo&&) noexcept = default;
TaskDo::~TaskDo() = default;
// Compares `hadChanges` too, so two copies that differ only in their pending upload are unequal.
bool TaskDo::operator==(const TaskDo&) const = default;

}  // namespace ZelCore

// Reads the same members as `operator==`, so equal tasks hash alike; a member taken out of
// equality has to leave this list as well. Changing a task, even just clearing `hadChanges`, can
// change its hash, so one used as a key in an unordered container must not be modified there.
std::size_t std::hash<ZelCore::TaskDo>::operator()(const ZelCore::TaskDo& task) const noexcept {
  using ZelCore::hashCombine;
  std::size_t seed = 0;
  hashCombine(seed, task.beforeDoneProjectID);
  hashCombine(seed, task.beforeDoneSectionID);
  hashCombine(seed, task.coins);
  hashCombine(seed, task.creationDate);
  hashCombine(seed, task.completionDate);
  hashCombine(seed, task.deadline);
  hashCombine(seed, task.deletionDate);
  hashCombine(seed, task.done);
  hashCombine(seed, task.endDate);
  hashCombine(seed, task.endDateIncludesTime);
  hashCombine(seed, task.endRepeatDate);
  hashCombine(seed, task.hadChanges);
  hashCombine(seed, task.id);
  hashCombine(seed, task.index);
  hashCombine(seed, task.isEncrypted);
  hashCombine(seed, task.isRepeating);
  hashCombine(seed, task.lastRepeatDate);
  hashCombine(seed, task.notes);
  hashCombine(seed, task.priority);
  hashCombine(seed, task.projectID);
  hashCombine(seed, task.recurrence);
  hashCombine(seed, task.reminder);
  hashCombine(seed, task.reminderIsAlarm);
  hashCombine(seed, task.sectionID);
  hashCombine(seed, task.startDate);
  hashCombine(seed, task.startDateIncludesTime);
  hashCombine(seed, task.tags);
  hashCombine(seed, task.title);
  hashCombine(seed, task.updatedAt);
  hashCombine(seed, task.userID);
  hashCombine(seed, task.attachments);
  return seed;
}
