#pragma once

#include "platform/Cloud/Query.hpp"
#include "platform/Cloud/Value.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace Platform::Cloud {

// The one matcher and ordering that the local cache and the test service share, so that a query
// answers the same online and offline.
namespace QueryMatcher {

// The value at a dotted field path (or at its segments), or null when absent.
const Value* fieldValue(const Map& fields, std::string_view path);
const Value* fieldValue(const Map& fields, const std::vector<std::string>& segments);

// The service's total order of values: null, booleans, numbers (integers and doubles by value),
// timestamps, strings, bytes, references, geo points, arrays, maps.
int compare(const Value& a, const Value& b);

// Whether a document (its id and fields) of the query's collection passes every filter and holds
// every ordered field. Values of different kinds never match each other (an integer never equals
// a timestamp); integers and doubles compare by value.
bool matches(const Query& query, const Map& fields);

// The result order: the explicit orders, then the document name in the direction of the last
// explicit order (ascending without one). True when `a` comes first.
bool comesBefore(const Query& query, std::string_view nameA, const Map& a, std::string_view nameB, const Map& b);

}  // namespace QueryMatcher

}  // namespace Platform::Cloud
