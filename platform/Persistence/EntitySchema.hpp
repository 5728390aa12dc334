#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Persistence/PropertyValue.hpp"

namespace Platform {

// One stored property. Names are literals of the model that declares them; they become column
// names, so nothing from outside ever names a column.
struct PropertySchema {
  std::string_view name;
  PropertyType type = PropertyType::text;
  bool isOptional = false;
  bool isUnique = false;  // the store holds at most one record of the kind per value
};

// One record kind: a table in the store. Every kind has a text property "id" marked unique; a record
// inserted with an id already stored replaces that record's values instead of adding a second one.
struct EntitySchema {
  std::string_view name;
  std::vector<PropertySchema> properties;
  // Lookup indexes, each over one or more properties; they speed reads and change no result, so a
  // store gains a missing one when it opens.
  std::vector<std::vector<std::string_view>> indexes;

  // The index of a property, or nothing.
  std::optional<std::size_t> indexOf(std::string_view property) const;
  // The index of "id"; every valid entity has one.
  std::size_t idIndex() const;
};

}  // namespace Platform
