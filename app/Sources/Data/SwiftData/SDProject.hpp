#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/Sources/Models/Project.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/JsonFwd.hpp"
#include "platform/Persistence/PersistentModel.hpp"
#include "platform/Persistence/RowReader.hpp"

namespace Vorna::SDSchemaV1 {

// The stored form of a project, without its tasks (they are records of their own), plus a secondary
// id that only JSON fills and writes. Equality and hashing are the persistent identity.
class SDProject {
 public:
  // `hadChanges` is set; `internalID` stays absent.
  SDProject(std::string areaID, bool baseProject, std::optional<std::string> color,
            std::optional<Platform::Date> completionDate, std::string userID, std::optional<std::string> icon,
            std::string id, std::int64_t index, bool isCompleted, bool isEncrypted, std::string notes,
            std::string title);

  static SDProject initFromProject(const ZelCore::Project& project);
  // Thirteen properties from the project; `internalID` is kept.
  void update(const ZelCore::Project& project);
  // Absent colour: the platform's standard blue; absent icon: "square.fill"; no tasks.
  ZelCore::Project toProject() const;

  // All fourteen keys, absent values as null. Reading requires "id" and "index".
  Platform::Json toJson() const;
  void encode(Platform::Json& out) const;
  static SDProject decode(const Platform::Json& json);

  static const Platform::EntitySchema& entitySchema();
  Platform::RecordValues persistentValues() const;
  static SDProject fromPersistentValues(const Platform::RecordValues& values);
  // The same, read from a fetched row column by column.
  static SDProject fromStoredRow(Platform::RowReader& row);

  std::string areaID;
  bool baseProject = false;
  std::optional<std::string> color;
  std::optional<Platform::Date> completionDate;
  std::string userID;
  bool hadChanges = true;
  std::optional<std::string> icon;
  std::string id;
  std::int64_t index = 0;
  std::optional<std::string> internalID;
  bool isCompleted = false;
  bool isEncrypted = false;
  std::string notes;
  std::string title;

  Platform::PersistentIdentifier persistentModelID = Platform::PersistentIdentifier::makeDetached();

  bool operator==(const SDProject& other) const { return persistentModelID == other.persistentModelID; }

 private:
  SDProject();  // the declared initial values (a new UUID as id)
};

}  // namespace Vorna::SDSchemaV1

namespace Vorna {
using SDProject = SDSchemaV1::SDProject;
}

template <>
struct std::hash<Vorna::SDSchemaV1::SDProject> {
  std::size_t operator()(const Vorna::SDSchemaV1::SDProject& project) const noexcept {
    return std::hash<Platform::PersistentIdentifier>{}(project.persistentModelID);
  }
};
