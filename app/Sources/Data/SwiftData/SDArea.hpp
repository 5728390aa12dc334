#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/Sources/Models/Area.hpp"
#include "platform/Base/JsonFwd.hpp"
#include "platform/Persistence/PersistentModel.hpp"

namespace Vorna::SDSchemaV1 {

// The stored form of an area. Everything but the id may be missing (records decoded from JSON or
// written by older versions); turning one back into an Area fills in fixed replacements. The user
// id is filled only by decoding. Equality and hashing are the persistent identity.
class SDArea {
 public:
  // `hadChanges` is set; `userID` and `isExpanded` stay missing.
  SDArea(std::optional<std::string> color, std::optional<std::string> icon, std::string id,
         std::optional<std::int64_t> index, std::optional<bool> isEncrypted, std::optional<std::string> title);

  static SDArea initFromArea(const ZelCore::Area& area);
  // Eight properties from the area; `userID` is kept.
  void update(const ZelCore::Area& area);
  // Missing colour: the palette's accent; icon "square.on.square.fill"; index 1; expanded; not
  // encrypted; title "Error"; user id empty; `hadChanges` always true.
  ZelCore::Area toArea() const;

  // Eight keys ("hadChanges" is not coded), missing values as null. Reading requires "id" and sets
  // `hadChanges`.
  Platform::Json toJson() const;
  void encode(Platform::Json& out) const;
  static SDArea decode(const Platform::Json& json);

  static const Platform::EntitySchema& entitySchema();
  Platform::RecordValues persistentValues() const;
  static SDArea fromPersistentValues(const Platform::RecordValues& values);

  std::optional<std::string> color;
  std::optional<std::string> userID;
  bool hadChanges = true;
  std::optional<std::string> icon;
  std::string id;
  std::optional<std::int64_t> index;
  std::optional<bool> isExpanded;
  std::optional<bool> isEncrypted;
  std::optional<std::string> title;

  Platform::PersistentIdentifier persistentModelID = Platform::PersistentIdentifier::makeDetached();

  bool operator==(const SDArea& other) const { return persistentModelID == other.persistentModelID; }

 private:
  SDArea();  // the declared initial values (a new UUID as id)
};

}  // namespace Vorna::SDSchemaV1

namespace Vorna {
using SDArea = SDSchemaV1::SDArea;
}

template <>
struct std::hash<Vorna::SDSchemaV1::SDArea> {
  std::size_t operator()(const Vorna::SDSchemaV1::SDArea& area) const noexcept {
    return std::hash<Platform::PersistentIdentifier>{}(area.persistentModelID);
  }
};
