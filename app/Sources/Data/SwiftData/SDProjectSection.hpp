#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/Sources/Models/Project.hpp"
#include "platform/Base/JsonFwd.hpp"
#include "platform/Persistence/PersistentModel.hpp"
#include "platform/Persistence/RowReader.hpp"

namespace Vorna::SDSchemaV1 {

// The stored form of a project section. Colour, index and title may be missing (decoded records);
// turning one back into a section fills in replacements and leaves its user id empty. Equality and
// hashing are the persistent identity.
class SDProjectSection {
 public:
  // `hadChanges` is set.
  SDProjectSection(std::optional<std::string> color, std::string userID, std::string projectID, std::string id,
                   std::optional<std::int64_t> index, bool isEncrypted, std::optional<std::string> title);

  static SDProjectSection initFromSection(const ZelCore::ProjectSection& section);
  // All eight properties from the section, except that `hadChanges` becomes false.
  void update(const ZelCore::ProjectSection& section);
  // Missing colour: the palette's accent; index 0; title "Error"; user id empty.
  ZelCore::ProjectSection toSection() const;

  // All eight keys, missing values as null. Reading requires "id".
  Platform::Json toJson() const;
  void encode(Platform::Json& out) const;
  static SDProjectSection decode(const Platform::Json& json);

  static const Platform::EntitySchema& entitySchema();
  Platform::RecordValues persistentValues() const;
  static SDProjectSection fromPersistentValues(const Platform::RecordValues& values);
  // The same, read from a fetched row column by column.
  static SDProjectSection fromStoredRow(Platform::RowReader& row);

  std::optional<std::string> color;
  std::string userID;
  bool hadChanges = false;
  std::string id;
  std::optional<std::int64_t> index;
  bool isEncrypted = false;
  std::string projectID;
  std::optional<std::string> title;

  Platform::PersistentIdentifier persistentModelID = Platform::PersistentIdentifier::makeDetached();

  bool operator==(const SDProjectSection& other) const { return persistentModelID == other.persistentModelID; }

 private:
  SDProjectSection();  // the declared initial values (a new UUID as id)
};

}  // namespace Vorna::SDSchemaV1

namespace Vorna {
using SDProjectSection = SDSchemaV1::SDProjectSection;
}

template <>
struct std::hash<Vorna::SDSchemaV1::SDProjectSection> {
  std::size_t operator()(const Vorna::SDSchemaV1::SDProjectSection& section) const noexcept {
    return std::hash<Platform::PersistentIdentifier>{}(section.persistentModelID);
  }
};
