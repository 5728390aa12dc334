#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/Persistence/Predicate.hpp"
#include "platform/Persistence/SortDescriptor.hpp"

namespace Platform {

// What a fetch asks for, without its record kind.
struct FetchRequest {
  Predicate predicate;                  // default: every record
  std::vector<SortDescriptor> sortBy;   // default: the store's order
  std::optional<std::size_t> fetchLimit;
  std::size_t fetchOffset = 0;
};

// A fetch of records of kind T.
template <class T>
struct FetchDescriptor : FetchRequest {
  FetchDescriptor() = default;
  FetchDescriptor(Predicate where, std::vector<SortDescriptor> sort = {}) {
    predicate = std::move(where);
    sortBy = std::move(sort);
  }
};

}  // namespace Platform
