#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "core/Sources/Models/UserTag.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/JsonFwd.hpp"
#include "platform/Persistence/PersistentModel.hpp"

namespace Vorna::SDSchemaV1 {

// The stored form of a tag, with a pending-upload flag the tag value does not have. Equality and
// hashing are the persistent identity.
class SDUserTag {
 public:
  // `hadChanges` is set.
  SDUserTag(std::string color, Platform::Date createdAt, std::string id, std::string name,
            std::optional<Platform::Date> updatedAt);

  static SDUserTag initFromUserTag(const ZelCore::UserTag& tag);
  void update(const ZelCore::UserTag& tag);  // sets `hadChanges`
  ZelCore::UserTag toUserTag() const;

  // Six keys, "updatedAt" only when present. Reading requires "color", "id" and "name"; a missing
  // "createdAt" is now, a missing "hadChanges" true.
  Platform::Json toJson() const;
  void encode(Platform::Json& out) const;
  static SDUserTag decode(const Platform::Json& json);

  static const Platform::EntitySchema& entitySchema();
  Platform::RecordValues persistentValues() const;
  static SDUserTag fromPersistentValues(const Platform::RecordValues& values);

  std::string color;
  Platform::Date createdAt;
  bool hadChanges = true;
  std::string id;
  std::string name;
  std::optional<Platform::Date> updatedAt;

  Platform::PersistentIdentifier persistentModelID = Platform::PersistentIdentifier::makeDetached();

  bool operator==(const SDUserTag& other) const { return persistentModelID == other.persistentModelID; }
};

}  // namespace Vorna::SDSchemaV1

namespace Vorna {
using SDUserTag = SDSchemaV1::SDUserTag;
}

template <>
struct std::hash<Vorna::SDSchemaV1::SDUserTag> {
  std::size_t operator()(const Vorna::SDSchemaV1::SDUserTag& tag) const noexcept {
    return std::hash<Platform::PersistentIdentifier>{}(tag.persistentModelID);
  }
};
