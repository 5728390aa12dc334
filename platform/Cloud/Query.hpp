#pragma once

#include "platform/Cloud/Value.hpp"

#include <optional>
#include <string>
#include <vector>

namespace Platform::Cloud {

// A query of one collection: equality and range filters (all must hold), orders, a limit.
struct Query {
  enum class Operator { equal, lessThan, lessThanOrEqual, greaterThan, greaterThanOrEqual };
  struct Filter {
    std::string field;  // a dotted field path
    Operator op = Operator::equal;
    Value value;
    bool operator==(const Filter&) const = default;
  };
  struct Order {
    std::string field;
    bool descending = false;
    bool operator==(const Order&) const = default;
  };

  std::string collection;
  std::vector<Filter> filters;
  std::vector<Order> orders;
  std::optional<int> limit;

  Query& where(std::string field, Operator op, Value value) {
    filters.push_back({std::move(field), op, std::move(value)});
    return *this;
  }
  Query& orderBy(std::string field, bool descending = false) {
    orders.push_back({std::move(field), descending});
    return *this;
  }
  Query& limitTo(int count) {
    limit = count;
    return *this;
  }

  bool operator==(const Query&) const = default;
};

}  // namespace Platform::Cloud
