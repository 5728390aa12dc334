/*
 * Converts a tag between the in-memory UserTag, the stored record, JSON and the storage engine's
 * column values. Records made or updated from a tag are marked as changed, while those read back
 * from JSON or from stored values take the flag they were saved with. The schema, persistentValues
 * and fromPersistentValues share one property order and must be changed together.
 */
#include "app/Sources/Data/SwiftData/SDUserTag.hpp"

#include <utility>

#include "app/Sources/Data/SwiftData/SDRecordCoding.hpp"

namespace Vorna::SDSchemaV1 {

using Platform::Date;
using Platform::Json;

// Takes no flag and sets `hadChanges` itself, so code that restores a saved record has to put the
// saved flag back afterwards, as decode and fromPersistentValues do.
SDUserTag::SDUserTag(std::string color_, Date createdAt_, std::string id_, std::string name_,
                     std::optional<Date> updatedAt_)
    : color(std::move(color_)),
      createdAt(createdAt_),
      hadChanges(true),
      id(std::move(id_)),
      name(std::move(name_)),
      updatedAt(updatedAt_) {}

SDUserTag SDUserTag::initFromUserTag(const ZelCore::UserTag& tag) {
  return SDUserTag(tag.color, tag.createdAt, tag.id, tag.name, tag.updatedAt);
}

void SDUserTag::update(const ZelCore::UserTag& tag) {
  color = tag.color;
  createdAt = tag.createdAt;
  hadChanges = true;
  // The tag's id is replaced but `persistentModelID` is not, so the record still compares equal to
  // its earlier copies.
  id = tag.id;
  name = tag.name;
  updatedAt = tag.updatedAt;
}

ZelCore::UserTag SDUserTag::toUserTag() const {
  // This constructor call carries no update time, so it is set separately; without the next line
  // it would be lost on the way out. `hadChanges` has no counterpart in the tag and is dropped.
  ZelCore::UserTag tag(id, name, color, createdAt);
  tag.updatedAt = updatedAt;
  return tag;
}

void SDUserTag::encode(Json& out) const {
  // Replaces whatever `out` held, so no keys from an earlier use survive.
  out = Json::object();
  out["color"] = color;
  out["createdAt"] = Platform::toJson(createdAt);
  out["hadChanges"] = hadChanges;
  out["id"] = id;
  out["name"] = name;
  // An absent time leaves the key out instead of writing null.
  if (updatedAt) out["updatedAt"] = Platform::toJson(*updatedAt);
}

Json SDUserTag::toJson() const {
  Json out;
  encode(out);
  return out;
}

SDUserTag SDUserTag::decode(const Json& json) {
  Platform::requireObject(json);
  // The three required keys have no fallback, so a tag is not built with an invented colour, id or
  // name.
  auto color = Platform::require<std::string>(json, "color");
  const auto createdAt = Platform::valueOr<Date>(json, "createdAt", Date::now());
  const auto hadChanges = Platform::valueOr<bool>(json, "hadChanges", true);
  auto id = Platform::require<std::string>(json, "id");
  auto name = Platform::require<std::string>(json, "name");
  const auto updatedAt = Platform::optional<Date>(json, "updatedAt");
  SDUserTag record(std::move(color), createdAt, std::move(id), std::move(name), updatedAt);
  // The constructor has just set the flag to true; without this line a saved false would come back
  // as a pending change.
  record.hadChanges = hadChanges;
  return record;
}

const Platform::EntitySchema& SDUserTag::entitySchema() {
  using Platform::PropertyType;
  // Created on first use and shared afterwards. The list order fixes the indexes used in
  // fromPersistentValues: color is 0, hadChanges 2, updatedAt 5.
  static const Platform::EntitySchema schema{"SDUserTag",
                                             {
                                                 {"color", PropertyType::text, false, false},
                                                 {"createdAt", PropertyType::date, false, false},
                                                 {"hadChanges", PropertyType::boolean, false, false},
                                                 {"id", PropertyType::text, false, true},
                                                 {"name", PropertyType::text, false, false},
                                                 {"updatedAt", PropertyType::date, true, false},
                                             },
                                             {}};
  return schema;
}

Platform::RecordValues SDUserTag::persistentValues() const {
  using Platform::persistentValue;
  // Same order as the schema list; the values carry no names that could reveal a mismatch.
  return {persistentValue(color), persistentValue(createdAt), persistentValue(hadChanges),
          persistentValue(id),    persistentValue(name),      persistentValue(updatedAt)};
}

SDUserTag SDUserTag::fromPersistentValues(const Platform::RecordValues& v) {
  using Platform::fromPersistentValue;
  // The indexes jump from 1 to 3 because the constructor has no parameter for `hadChanges`, which
  // is column 2 and is assigned afterwards over the constructor's true.
  SDUserTag r(fromPersistentValue<std::string>(v[0]), fromPersistentValue<Date>(v[1]),
              fromPersistentValue<std::string>(v[3]), fromPersistentValue<std::string>(v[4]),
              fromPersistentValue<std::optional<Date>>(v[5]));
  r.hadChanges = fromPersistentValue<bool>(v[2]);
  return r;
}

}  // namespace Vorna::SDSchemaV1
