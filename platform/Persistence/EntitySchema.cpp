/*
 * Looks properties up by scanning their names in order; the id lookup reuses that scan and throws
 * on a miss.
 */
#include "platform/Persistence/EntitySchema.hpp"

#include <fmt/format.h>

#include "platform/Persistence/PersistenceError.hpp"

namespace Platform {

std::optional<std::size_t> EntitySchema::indexOf(std::string_view property) const {
  for (std::size_t i = 0; i < properties.size(); ++i) {
    if (properties[i].name == property) return i;
  }
  return std::nullopt;
}

std::size_t EntitySchema::idIndex() const {
  // Tests the optional, not the number, so an "id" at index 0 is found.
  if (const auto index = indexOf("id")) return *index;
  throw PersistenceError(PersistenceError::Kind::invalidRequest,
                         fmt::format("The record kind {} has no property \"id\".", name));
}

}  // namespace Platform
