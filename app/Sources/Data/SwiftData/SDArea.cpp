/*
 * Moves an area between three forms: the app's Area, a JSON object and a flat list of column
 * values for the store. An Area enters through update and leaves through toArea, which fills gaps
 * with replacements, so a missing value does not come back from that trip as missing. JSON is
 * matched by key, but column values are matched by position alone, so entitySchema,
 * persistentValues and fromPersistentValues must keep the properties in one order.
 */
#include "app/Sources/Data/SwiftData/SDArea.hpp"

#include <utility>

#include "app/Sources/Data/SwiftData/SDRecordCoding.hpp"
#include "core/Sources/DesignSystem/ColorManagerKey.hpp"
#include "core/Sources/Utils/Color.hpp"

namespace Vorna::SDSchemaV1 {

using Platform::Json;

SDArea::SDArea() : id(SDRecordCoding::newUUIDText()) {}

SDArea::SDArea(std::optional<std::string> color_, std::optional<std::string> icon_, std::string id_,
               std::optional<std::int64_t> index_, std::optional<bool> isEncrypted_, std::optional<std::string> title_)
    : color(std::move(color_)),
      hadChanges(true),
      icon(std::move(icon_)),
      id(std::move(id_)),
      index(index_),
      isEncrypted(isEncrypted_),
      title(std::move(title_)) {}

SDArea SDArea::initFromArea(const ZelCore::Area& area) {
  // The id generated with the new record lasts only until update puts the area's own id over it.
  // The area's user id is not copied and stays missing.
  SDArea record;
  record.update(area);
  return record;
}

void SDArea::update(const ZelCore::Area& area) {
  color = area.color;
  // The flag follows the area, so updating from an area without changes also clears it on the
  // record.
  hadChanges = area.hadChanges;
  icon = area.icon;
  id = area.id;
  index = area.index;
  isExpanded = area.isExpanded;
  isEncrypted = area.isEncrypted;
  title = area.title;
}

ZelCore::Area SDArea::toArea() const {
  // The palette is read only when the colour is missing.
  auto areaColor = color ? *color : ZelCore::Color::fromHex(ZelCore::currentColorManager().customAccent).hexString();
  // Only absent values are replaced: a stored index of 0 or an empty title passes through as it
  // is, while a missing index becomes 1.
  return ZelCore::Area(std::move(areaColor), userID.value_or(""), icon.value_or("square.on.square.fill"), id,
                       index.value_or(1), isExpanded.value_or(true), isEncrypted.value_or(false),
                       title.value_or("Error"));
}

void SDArea::encode(Json& out) const {
  using SDRecordCoding::orNull;
  out = Json::object();
  out["color"] = orNull(color);
  out["userID"] = orNull(userID);
  out["icon"] = orNull(icon);
  out["id"] = id;
  out["index"] = orNull(index);
  out["isExpanded"] = orNull(isExpanded);
  out["isEncrypted"] = orNull(isEncrypted);
  out["title"] = orNull(title);
}

Json SDArea::toJson() const {
  Json out;
  encode(out);
  return out;
}

SDArea SDArea::decode(const Json& json) {
  using Platform::optional;
  Platform::requireObject(json);
  SDArea record;
  record.color = optional<std::string>(json, "color");
  record.userID = optional<std::string>(json, "userID");
  record.icon = optional<std::string>(json, "icon");
  // This replaces the UUID made with the record, so a decoded area does not keep a made-up id.
  record.id = Platform::require<std::string>(json, "id");
  record.index = optional<std::int64_t>(json, "index");
  record.isExpanded = optional<bool>(json, "isExpanded");
  record.isEncrypted = optional<bool>(json, "isEncrypted");
  record.title = optional<std::string>(json, "title");
  record.hadChanges = true;
  return record;
}

const Platform::EntitySchema& SDArea::entitySchema() {
  using Platform::PropertyType;
  // Built once, on the first call, and shared afterwards. The first flag is true for the
  // properties held as std::optional, the second for the id alone.
  static const Platform::EntitySchema schema{"SDArea",
                                             {
                                                 {"color", PropertyType::text, true, false},
                                                 {"userID", PropertyType::text, true, false},
                                                 {"hadChanges", PropertyType::boolean, false, false},
                                                 {"icon", PropertyType::text, true, false},
                                                 {"id", PropertyType::text, false, true},
                                                 {"index", PropertyType::integer, true, false},
                                                 {"isExpanded", PropertyType::boolean, true, false},
                                                 {"isEncrypted", PropertyType::boolean, true, false},
                                                 {"title", PropertyType::text, true, false},
                                             },
                                             {}};
  return schema;
}

Platform::RecordValues SDArea::persistentValues() const {
  using Platform::persistentValue;
  return {persistentValue(color), persistentValue(userID),     persistentValue(hadChanges),
          persistentValue(icon),  persistentValue(id),         persistentValue(index),
          persistentValue(isExpanded), persistentValue(isEncrypted), persistentValue(title)};
}

SDArea SDArea::fromPersistentValues(const Platform::RecordValues& v) {
  using Platform::fromPersistentValue;
  // Unlike the default constructor, this one makes no UUID. Its placeholders are all overwritten
  // below, including hadChanges, which it sets to true and the stored value then replaces. The
  // list must hold at least nine values, as index 8 is read. The persistent identity is not among
  // them, so the record starts with a new detached one.
  SDArea r(std::nullopt, std::nullopt, "", std::nullopt, std::nullopt, std::nullopt);
  r.color = fromPersistentValue<std::optional<std::string>>(v[0]);
  r.userID = fromPersistentValue<std::optional<std::string>>(v[1]);
  r.hadChanges = fromPersistentValue<bool>(v[2]);
  r.icon = fromPersistentValue<std::optional<std::string>>(v[3]);
  r.id = fromPersistentValue<std::string>(v[4]);
  r.index = fromPersistentValue<std::optional<std::int64_t>>(v[5]);
  r.isExpanded = fromPersistentValue<std::optional<bool>>(v[6]);
  r.isEncrypted = fromPersistentValue<std::optional<bool>>(v[7]);
  r.title = fromPersistentValue<std::optional<std::string>>(v[8]);
  return r;
}

}  // namespace Vorna::SDSchemaV1
