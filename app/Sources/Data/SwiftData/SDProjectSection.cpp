/*
 * Converts a stored project section to and from the section model, JSON and the ordered
 * persistence values. initFromSection creates a record from a model, update refreshes an existing
 * one, and toSection goes back, replacing absent values. The two ways in treat hadChanges
 * differently: creation takes it from the section, while update clears it. Column order is set in
 * entitySchema and repeated by position in the three persistence methods, so these have to change
 * together.
 */
#include "app/Sources/Data/SwiftData/SDProjectSection.hpp"

#include <utility>

#include "app/Sources/Data/SwiftData/SDRecordCoding.hpp"
#include "core/Sources/DesignSystem/ColorManagerKey.hpp"
#include "core/Sources/Utils/Color.hpp"

namespace Vorna::SDSchemaV1 {

using Platform::Json;

SDProjectSection::SDProjectSection() : id(SDRecordCoding::newUUIDText()) {}

// projectID comes before id here, although the members and columns run the other way round. Both
// are strings, so swapping the arguments compiles and stores the section under the wrong id.
SDProjectSection::SDProjectSection(std::optional<std::string> color_, std::string userID_, std::string projectID_,
                                   std::string id_, std::optional<std::int64_t> index_, bool isEncrypted_,
                                   std::optional<std::string> title_)
    : color(std::move(color_)),
      userID(std::move(userID_)),
      hadChanges(true),
      id(std::move(id_)),
      index(index_),
      isEncrypted(isEncrypted_),
      projectID(std::move(projectID_)),
      title(std::move(title_)) {}

SDProjectSection SDProjectSection::initFromSection(const ZelCore::ProjectSection& section) {
  SDProjectSection record;
  record.update(section);
  // Must follow update, which has just set the flag to false; placed before it, the section's own
  // value would be lost.
  record.hadChanges = section.hadChanges;
  return record;
}

void SDProjectSection::update(const ZelCore::ProjectSection& section) {
  color = section.color;
  userID = section.userID;
  // The section's flag is ignored on this path: a section with hadChanges true still leaves the
  // record at false. A caller that needs the record marked has to set the flag after this call.
  hadChanges = false;
  projectID = section.projectID;
  id = section.id;
  index = section.index;
  isEncrypted = section.isEncrypted;
  title = section.title;
}

ZelCore::ProjectSection SDProjectSection::toSection() const {
  // The accent is looked up at conversion time and not stored, so a section without a color
  // follows the current palette. Passing it through Color gives the hex form that hexString
  // writes.
  auto sectionColor = color ? *color : ZelCore::Color::fromHex(ZelCore::currentColorManager().customAccent).hexString();
  // A record with no index and one with index 0 both give a section at 0, so the difference is
  // lost in the model. The stored values themselves stay as they were.
  return ZelCore::ProjectSection(std::move(sectionColor), hadChanges, id, index.value_or(0), isEncrypted, projectID,
                                 title.value_or("Error"));
}

void SDProjectSection::encode(Json& out) const {
  using SDRecordCoding::orNull;
  out = Json::object();
  out["color"] = orNull(color);
  out["userID"] = userID;
  out["hadChanges"] = hadChanges;
  out["id"] = id;
  // The index goes through orNull, unlike a project's index, because a section may lack one;
  // decode reads the null or missing key as optional.
  out["index"] = orNull(index);
  out["isEncrypted"] = isEncrypted;
  out["projectID"] = projectID;
  out["title"] = orNull(title);
}

Json SDProjectSection::toJson() const {
  Json out;
  encode(out);
  return out;
}

SDProjectSection SDProjectSection::decode(const Json& json) {
  using Platform::optional;
  using Platform::valueOr;
  Platform::requireObject(json);
  SDProjectSection record;
  record.color = optional<std::string>(json, "color");
  record.userID = valueOr<std::string>(json, "userID", "");
  record.hadChanges = valueOr<bool>(json, "hadChanges", false);
  // The only key without a fallback: {"id": "s"} gives a section in project "inbox" with
  // hadChanges false and with color, index and title absent.
  record.id = Platform::require<std::string>(json, "id");
  record.index = optional<std::int64_t>(json, "index");
  record.isEncrypted = valueOr<bool>(json, "isEncrypted", false);
  record.projectID = valueOr<std::string>(json, "projectID", "inbox");
  record.title = optional<std::string>(json, "title");
  return record;
}

const Platform::EntitySchema& SDProjectSection::entitySchema() {
  using Platform::PropertyType;
  // One shared instance, built on first use. Here index is an optional column, which matches its
  // std::optional member and the read at position 4.
  static const Platform::EntitySchema schema{"SDProjectSection",
                                             {
                                                 {"color", PropertyType::text, true, false},
                                                 {"userID", PropertyType::text, false, false},
                                                 {"hadChanges", PropertyType::boolean, false, false},
                                                 {"id", PropertyType::text, false, true},
                                                 {"index", PropertyType::integer, true, false},
                                                 {"isEncrypted", PropertyType::boolean, false, false},
                                                 {"projectID", PropertyType::text, false, false},
                                                 {"title", PropertyType::text, true, false},
                                             },
                                             {}};
  return schema;
}

Platform::RecordValues SDProjectSection::persistentValues() const {
  using Platform::persistentValue;
  return {persistentValue(color), persistentValue(userID),      persistentValue(hadChanges),
          persistentValue(id),    persistentValue(index),       persistentValue(isEncrypted),
          persistentValue(projectID), persistentValue(title)};
}

SDProjectSection SDProjectSection::fromPersistentValues(const Platform::RecordValues& v) {
  using Platform::fromPersistentValue;
  // Avoids the default constructor and its UUID, since id is replaced from v[3]. The placeholder
  // hadChanges of true is likewise overwritten from v[2]. All eight values must be present and in
  // schema order.
  SDProjectSection r(std::nullopt, "", "", "", std::nullopt, false, std::nullopt);
  r.color = fromPersistentValue<std::optional<std::string>>(v[0]);
  r.userID = fromPersistentValue<std::string>(v[1]);
  r.hadChanges = fromPersistentValue<bool>(v[2]);
  r.id = fromPersistentValue<std::string>(v[3]);
  r.index = fromPersistentValue<std::optional<std::int64_t>>(v[4]);
  r.isEncrypted = fromPersistentValue<bool>(v[5]);
  r.projectID = fromPersistentValue<std::string>(v[6]);
  r.title = fromPersistentValue<std::optional<std::string>>(v[7]);
  return r;
}

SDProjectSection SDProjectSection::fromStoredRow(Platform::RowReader& row) {
  SDProjectSection r(std::nullopt, "", "", "", std::nullopt, false, std::nullopt);
  // The arguments follow the schema, not the constructor: id comes fourth and projectID seventh.
  row(r.color, r.userID, r.hadChanges, r.id, r.index, r.isEncrypted, r.projectID, r.title);
  return r;
}

}  // namespace Vorna::SDSchemaV1
