#pragma once

#include <string_view>
#include <vector>

#include "platform/Persistence/EntitySchema.hpp"
#include "platform/Persistence/SchemaVersion.hpp"

namespace Platform {

// A versioned set of record kinds. A store written with another version does not open (there are
// no migration stages); one written with this version must hold exactly these tables and columns.
struct Schema {
  SchemaVersion version;
  std::vector<EntitySchema> entities;

  // Null when the kind is not in the schema.
  const EntitySchema* entity(std::string_view name) const;

  // Throws PersistenceError{invalidRequest} when the schema cannot be stored: an entity without a
  // text "id" that is unique and not optional, two entities or two properties with one name, or a
  // name that is not a plain identifier (letters, digits, underscore).
  void validate() const;
};

}  // namespace Platform
