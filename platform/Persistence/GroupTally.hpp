#pragma once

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
  template <PersistentModel T>
  static std::vector<GroupCount> counts(ModelContext& context, const std::vector<std::string_view>& groupBy) {
    return counts(context, T::entitySchema(), groupBy);
  }
  static std::vector<GroupCount> counts(ModelContext& context, const EntitySchema& entity,
                                        const std::vector<std::string_view>& groupBy);
};

}  // namespace Platform
