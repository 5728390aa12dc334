/*
 * Converts a stored project record to and from the project model, JSON, and the ordered value list
 * used by persistence. Model data comes in through initFromProject or update and leaves through
 * toProject; JSON passes through encode and decode. entitySchema fixes the column order, and
 * persistentValues, fromPersistentValues and fromStoredRow rely on it by position, so a property
 * added or moved in one must change in all four. None of the conversions assigns
 * persistentModelID, so a record that is updated in place still equals its earlier self.
 */
#include "app/Sources/Data/SwiftData/SDProject.hpp"

#include <utility>

#include "app/Sources/Data/SwiftData/SDRecordCoding.hpp"
#include "core/Sources/Utils/Color.hpp"

namespace Vorna::SDSchemaV1 {

using Platform::Date;
using Platform::Json;

// Gives the id a fresh UUID and leaves the other members at their declared values. initFromProject
// and decode start from here and then overwrite the id, so the UUID is only a placeholder for
// them.
SDProject::SDProject() : id(SDRecordCoding::newUUIDText()) {}

// Two pairs of neighbouring parameters share a type, isCompleted with isEncrypted and notes with
// title, so swapped arguments would still compile. internalID has no parameter and is set by
// assignment afterwards.
SDProject::SDProject(std::string areaID_, bool baseProject_, std::optional<std::string> color_,
                     std::optional<Date> completionDate_, std::string userID_, std::optional<std::string> icon_,
                     std::string id_, std::int64_t index_, bool isCompleted_, bool isEncrypted_, std::string notes_,
                     std::string title_)
    : areaID(std::move(areaID_)),
      baseProject(baseProject_),
      color(std::move(color_)),
      completionDate(completionDate_),
      userID(std::move(userID_)),
      hadChanges(true),
      icon(std::move(icon_)),
      id(std::move(id_)),
      index(index_),
      isCompleted(isCompleted_),
      isEncrypted(isEncrypted_),
      notes(std::move(notes_)),
      title(std::move(title_)) {}

// Each call yields a record with its own detached identity, so two records made from the same
// project share an id but do not compare equal.
SDProject SDProject::initFromProject(const ZelCore::Project& project) {
  SDProject record;
  record.update(project);
  return record;
}

// Overwrites the id too, so the caller has to pick the matching record first; nothing here
// compares the two ids. Absent optional values in the project clear the stored ones instead of
// leaving them.
void SDProject::update(const ZelCore::Project& project) {
  areaID = project.areaID;
  baseProject = project.baseProject;
  color = project.color;
  completionDate = project.completionDate;
  userID = project.userID;
  hadChanges = project.hadChanges;
  icon = project.icon;
  id = project.id;
  index = project.index;
  isCompleted = project.isCompleted;
  isEncrypted = project.isEncrypted;
  notes = project.notes;
  title = project.title;
}

ZelCore::Project SDProject::toProject() const {
  // The fallbacks go into the returned project only; the record's own color and icon stay absent.
  // Neither hadChanges nor internalID is handed over, and the empty braces stand for the task
  // list. The arguments are positional, so their order must follow the Project constructor.
  return ZelCore::Project(areaID, baseProject, color.value_or(ZelCore::Color::systemBlue().hexString()), completionDate,
                          userID, icon.value_or("square.fill"), id, index, isCompleted, isEncrypted, notes, {}, title);
}

void SDProject::encode(Json& out) const {
  using SDRecordCoding::orNull;
  // Starting from a new object drops whatever the caller's value held, so no stale keys survive
  // when the same Json is reused.
  out = Json::object();
  out["areaID"] = areaID;
  out["baseProject"] = baseProject;
  out["color"] = orNull(color);
  out["completionDate"] = orNull(completionDate);
  out["userID"] = userID;
  out["hadChanges"] = hadChanges;
  out["icon"] = orNull(icon);
  out["id"] = id;
  out["index"] = index;
  out["internalID"] = orNull(internalID);
  out["isCompleted"] = isCompleted;
  out["isEncrypted"] = isEncrypted;
  out["notes"] = notes;
  out["title"] = title;
}

Json SDProject::toJson() const {
  Json out;
  encode(out);
  return out;
}

SDProject SDProject::decode(const Json& json) {
  using Platform::optional;
  using Platform::valueOr;
  // Checked before any key lookup, so the reads below can assume an object.
  Platform::requireObject(json);
  SDProject record;
  // A missing area becomes the text "noArea", not the empty string that a default record holds.
  record.areaID = valueOr<std::string>(json, "areaID", "noArea");
  record.baseProject = valueOr<bool>(json, "baseProject", false);
  record.color = optional<std::string>(json, "color");
  record.completionDate = optional<Date>(json, "completionDate");
  record.userID = valueOr<std::string>(json, "userID", "");
  // Missing here means false, whereas a record built by either constructor starts with true. JSON
  // without the key therefore gives an unchanged record.
  record.hadChanges = valueOr<bool>(json, "hadChanges", false);
  record.icon = optional<std::string>(json, "icon");
  // id and index are the two keys without a fallback: {"id": "a", "index": 2} is enough for a
  // record, with areaID "noArea", empty notes and title, and absent color and icon.
  record.id = Platform::require<std::string>(json, "id");
  record.index = Platform::require<std::int64_t>(json, "index");
  record.internalID = optional<std::string>(json, "internalID");
  record.isCompleted = valueOr<bool>(json, "isCompleted", false);
  record.isEncrypted = valueOr<bool>(json, "isEncrypted", false);
  record.notes = valueOr<std::string>(json, "notes", "");
  record.title = valueOr<std::string>(json, "title", "");
  return record;
}

const Platform::EntitySchema& SDProject::entitySchema() {
  using Platform::PropertyType;
  // Built on the first call and shared afterwards. The first flag is true exactly for the columns
  // whose members are std::optional, and the second only for id; keep the first in step when a
  // member's type changes.
  static const Platform::EntitySchema schema{"SDProject",
                                             {
                                                 {"areaID", PropertyType::text, false, false},
                                                 {"baseProject", PropertyType::boolean, false, false},
                                                 {"color", PropertyType::text, true, false},
                                                 {"completionDate", PropertyType::date, true, false},
                                                 {"userID", PropertyType::text, false, false},
                                                 {"hadChanges", PropertyType::boolean, false, false},
                                                 {"icon", PropertyType::text, true, false},
                                                 {"id", PropertyType::text, false, true},
                                                 {"index", PropertyType::integer, false, false},
                                                 {"internalID", PropertyType::text, true, false},
                                                 {"isCompleted", PropertyType::boolean, false, false},
                                                 {"isEncrypted", PropertyType::boolean, false, false},
                                                 {"notes", PropertyType::text, false, false},
                                                 {"title", PropertyType::text, false, false},
                                             },
                                             {}};
  return schema;
}

Platform::RecordValues SDProject::persistentValues() const {
  using Platform::persistentValue;
  // Position is the only link between value and column: internalID, for example, sits at 9,
  // between index at 8 and isCompleted at 10, and fromPersistentValues reads it back from there.
  return {persistentValue(areaID),     persistentValue(baseProject), persistentValue(color),
          persistentValue(completionDate), persistentValue(userID),  persistentValue(hadChanges),
          persistentValue(icon),       persistentValue(id),          persistentValue(index),
          persistentValue(internalID), persistentValue(isCompleted), persistentValue(isEncrypted),
          persistentValue(notes),      persistentValue(title)};
}

SDProject SDProject::fromPersistentValues(const Platform::RecordValues& v) {
  using Platform::fromPersistentValue;
  // The public constructor is used with throwaway arguments because the default one would generate
  // a UUID that v[7] replaces at once. v must hold all fourteen values in schema order.
  SDProject r("", false, std::nullopt, std::nullopt, "", std::nullopt, "", 0, false, false, "", "");
  r.areaID = fromPersistentValue<std::string>(v[0]);
  r.baseProject = fromPersistentValue<bool>(v[1]);
  r.color = fromPersistentValue<std::optional<std::string>>(v[2]);
  r.completionDate = fromPersistentValue<std::optional<Date>>(v[3]);
  r.userID = fromPersistentValue<std::string>(v[4]);
  r.hadChanges = fromPersistentValue<bool>(v[5]);
  r.icon = fromPersistentValue<std::optional<std::string>>(v[6]);
  r.id = fromPersistentValue<std::string>(v[7]);
  r.index = fromPersistentValue<std::int64_t>(v[8]);
  r.internalID = fromPersistentValue<std::optional<std::string>>(v[9]);
  r.isCompleted = fromPersistentValue<bool>(v[10]);
  r.isEncrypted = fromPersistentValue<bool>(v[11]);
  r.notes = fromPersistentValue<std::string>(v[12]);
  r.title = fromPersistentValue<std::string>(v[13]);
  return r;
}

SDProject SDProject::fromStoredRow(Platform::RowReader& row) {
  SDProject r("", false, std::nullopt, std::nullopt, "", std::nullopt, "", 0, false, false, "", "");
  // The members are bound in schema order and each one's type decides how its column is read, so
  // swapping two of the same type would mix up data without a compile error.
  row(r.areaID, r.baseProject, r.color, r.completionDate, r.userID, r.hadChanges, r.icon, r.id, r.index, r.internalID,
      r.isCompleted, r.isEncrypted, r.notes, r.title);
  return r;
}

}  // namespace Vorna::SDSchemaV1
