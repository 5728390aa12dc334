#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Persistence/ModelContext.hpp"

namespace Platform {

// Grouped counts that the store keeps current itself. The first request for a kind and a set of
// properties makes a tally on the store's connection (one row per distinct combination, filled
// once from the stored records) that every later insert, change and deletion of the kind updates
// in the same transaction; a rollback takes the tally back with the records. Reading the counts
// then costs one row per group instead of a pass over every record, so a check that runs on
// every write stays flat as the store grows. The tally lives only as long as the connection and
// is never part of the store file.
//
//   auto lists = Platform::GroupTally::counts<SDTaskDo>(context, {"projectID", "sectionID"});
//
// The counts equal fetchGroupCounts with no predicate, pending changes included, in the same
// order. The properties must be required ones that can be ordered (not optional, not lists or
// maps); others throw invalidRequest.
class GroupTally {
 public:
  // A part of the groups: those whose first property holds one of `firstIn`, and those that
  // count more than `countAbove` (when given). Both are read through the tally's indexes, so
  // the read costs what it returns, not a pass over every group.
  struct Selection {
    std::vector<PropertyValue> firstIn;
    std::optional<std::size_t> countAbove;
  };

  // Numbers that tell whether a tally changed since it was last read: `appeared` takes a new
  // value whenever a group appears, `emptied` whenever one disappears, `counts` whenever any count
  // changes. A new value comes from a counter of the whole process, and a rollback brings back the
  // values that went with the counts it restores, so equal stamps of one tally always mean equal
  // contents.
  struct Stamps {
    std::uint64_t appeared = 0;
    std::uint64_t emptied = 0;
    std::uint64_t counts = 0;
    bool operator==(const Stamps&) const = default;
  };

  template <PersistentModel T>
  static std::vector<GroupCount> counts(ModelContext& context, const std::vector<std::string_view>& groupBy) {
    return counts(context, T::entitySchema(), groupBy);
  }
  template <PersistentModel T>
  static std::vector<GroupCount> counts(ModelContext& context, const std::vector<std::string_view>& groupBy,
                                        const Selection& selection) {
    return counts(context, T::entitySchema(), groupBy, selection);
  }
  template <PersistentModel T>
  static Stamps stamps(ModelContext& context, const std::vector<std::string_view>& groupBy) {
    return stamps(context, T::entitySchema(), groupBy);
  }

  static std::vector<GroupCount> counts(ModelContext& context, const EntitySchema& entity,
                                        const std::vector<std::string_view>& groupBy);
  // In the same order as the whole list.
  static std::vector<GroupCount> counts(ModelContext& context, const EntitySchema& entity,
                                        const std::vector<std::string_view>& groupBy, const Selection& selection);
  static Stamps stamps(ModelContext& context, const EntitySchema& entity, const std::vector<std::string_view>& groupBy);
};

}  // namespace Platform
