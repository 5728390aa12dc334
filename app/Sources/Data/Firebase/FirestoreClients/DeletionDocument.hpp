#pragma once

#include <string>
#include <string_view>

#include "platform/Base/Date.hpp"
#include "platform/Cloud/Value.hpp"

namespace Vorna {

// A document of "deletions": that the user deleted the record `id` of `kind` ("task", "project",
// "area", "section", "tag") at `deletedAt`, by the clock of the computer where it was deleted.
// Kept after the record's own document is gone, so that a computer holding a copy the cloud no
// longer has can tell a deletion made elsewhere (its copy goes, unless edited there after it)
// from a record it never sent. Keys: "id", "kind", "userID", "deletedAt"; nothing in it is
// sealed, as a record's id and owner are not. Named `documentID(kind, id)`.
struct DeletionDocument {
  static constexpr const char* collection = "deletions";

  std::string kind;
  std::string id;
  Platform::Date deletedAt;

  static std::string documentID(std::string_view kind, std::string_view id);

  Platform::Cloud::Map encode(const std::string& userID) const;
  // Throws JsonError for a missing or mistyped key; other keys are ignored.
  static DeletionDocument decode(const Platform::Cloud::Map& fields);
};

}  // namespace Vorna
