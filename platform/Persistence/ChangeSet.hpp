#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Persistence/PropertyValue.hpp"

namespace Platform {

// The net change one operation made to one record: its values before the operation first touched
// it (absent for a record the operation inserted) and after its last change (absent for a record
// it deleted). A record inserted and deleted again by the same operation leaves no change.
struct RecordChange {
  enum class Kind { inserted, changed, deleted };

  std::string_view entityName;  // the entity's literal name from the schema
  std::int64_t primaryKey = 0;  // the record's row; stays the record's row across revert and reapply
  Kind kind = Kind::changed;
  std::optional<RecordValues> before;
  std::optional<RecordValues> after;

  bool operator==(const RecordChange&) const = default;
};

// Everything one operation changed, one entry per record in the order the operation first touched
// them. A value: keep it to revert or reapply the operation later (undo, redo), after saves too.
struct ChangeSet {
  std::vector<RecordChange> changes;

  bool empty() const { return changes.empty(); }
  bool operator==(const ChangeSet&) const = default;
};

}  // namespace Platform
