/*
 * Decides in memory which documents a query selects and in what order they come. Both decisions
 * look up fields by path and rest on one comparison, which first ranks values by kind and only
 * then looks at their contents. matches tests a single document, while comesBefore orders two of
 * them. The collection and the limit of the query are not consulted here, so the caller has to
 * apply them.
 */
#include "platform/Cloud/QueryMatcher.hpp"

#include "platform/Cloud/FieldPath.hpp"

#include <algorithm>
#include <cmath>

namespace Platform::Cloud::QueryMatcher {

namespace {

// The order of kinds, lowest first. Integers and doubles share rank 2 so that they compare as
// numbers. The switch in compare relies on these exact figures, so both must change together.
int rank(const Value& value) {
  return std::visit(
      [](const auto& kind) {
        using T = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<T, std::nullptr_t>) return 0;
        else if constexpr (std::is_same_v<T, bool>) return 1;
        else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, double>) return 2;
        else if constexpr (std::is_same_v<T, Timestamp>) return 3;
        else if constexpr (std::is_same_v<T, std::string>) return 4;
        else if constexpr (std::is_same_v<T, Bytes>) return 5;
        else if constexpr (std::is_same_v<T, Reference>) return 6;
        else if constexpr (std::is_same_v<T, GeoPoint>) return 7;
        else if constexpr (std::is_same_v<T, Array>) return 8;
        else return 9;
      },
      value.kind);
}

// Gives -1, 0 or 1 using only operator<. Two operands where neither is less count as equal, which
// is why NaN has to be dealt with before coming here.
template <class T>
int threeWay(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Both values must be numbers, or the double pointers dereferenced below would be null.
int compareNumbers(const Value& a, const Value& b) {
  const auto* ia = a.get<std::int64_t>();
  const auto* ib = b.get<std::int64_t>();
  // Two integers are compared without conversion, since a double holds only 53 bits of precision:
  // 9007199254740993 and 9007199254740992 would become equal. A mixed pair goes through double, so
  // 2 comes before 2.5.
  if (ia && ib) {
    return threeWay(*ia, *ib);
  }
  const double da = ia ? static_cast<double>(*ia) : *a.get<double>();
  const double db = ib ? static_cast<double>(*ib) : *b.get<double>();
  // NaN sorts before every other number, as the service orders it.
  if (std::isnan(da) || std::isnan(db)) {
    return std::isnan(da) ? (std::isnan(db) ? 0 : -1) : 1;
  }
  return threeWay(da, db);
}

}  // namespace

const Value* fieldValue(const Map& fields, std::string_view path) { return fieldValue(fields, splitFieldPath(path)); }

// The result points into the given map, so it lasts only as long as that entry does. An empty list
// of segments yields null.
const Value* fieldValue(const Map& fields, const std::vector<std::string>& segments) {
  const Map* level = &fields;
  const Value* found = nullptr;
  for (const auto& segment : segments) {
    if (!level) {
      return nullptr;
    }
    const auto entry = level->find(segment);
    if (entry == level->end()) {
      return nullptr;
    }
    found = &entry->second;
    // Null when the value is not a map. That is fine on the last segment; with more to come, the
    // next round reports absence. For "a.b" where a is 5, the lookup finds 5, then stops at b.
    level = found->get<Map>();
  }
  return found;
}

int compare(const Value& a, const Value& b) {
  const int ra = rank(a);
  const int rb = rank(b);
  if (ra != rb) {
    return threeWay(ra, rb);
  }
  // Equal ranks mean both sides hold the same alternative, so the pointers dereferenced in each
  // case are not null.
  switch (ra) {
    case 0: return 0;
    case 1: return threeWay(*a.get<bool>(), *b.get<bool>());
    case 2: return compareNumbers(a, b);
    case 3: return threeWay(*a.get<Timestamp>(), *b.get<Timestamp>());
    case 4: return threeWay(*a.get<std::string>(), *b.get<std::string>());
    case 5: return threeWay(a.get<Bytes>()->data, b.get<Bytes>()->data);
    case 6: return threeWay(a.get<Reference>()->name, b.get<Reference>()->name);
    case 7: {
      const auto& pa = *a.get<GeoPoint>();
      const auto& pb = *b.get<GeoPoint>();
      const int byLatitude = threeWay(pa.latitude, pb.latitude);
      return byLatitude != 0 ? byLatitude : threeWay(pa.longitude, pb.longitude);
    }
    case 8: {
      const auto& xa = *a.get<Array>();
      const auto& xb = *b.get<Array>();
      // The first differing element decides and length only breaks a tie: [1, 2] comes before [1,
      // 2, 3], but [2] comes after [1, 9].
      for (std::size_t i = 0; i < std::min(xa.size(), xb.size()); ++i) {
        if (const int c = compare(xa[i], xb[i]); c != 0) {
          return c;
        }
      }
      return threeWay(xa.size(), xb.size());
    }
    default: {
      const auto& ma = *a.get<Map>();
      const auto& mb = *b.get<Map>();
      auto ia = ma.begin();
      auto ib = mb.begin();
      // Entries are compared pairwise in iteration order, key before value, then by size. So {a:
      // 1} comes before {a: 1, b: 0}, while {a: 2} comes after it.
      for (; ia != ma.end() && ib != mb.end(); ++ia, ++ib) {
        if (const int byKey = threeWay(ia->first, ib->first); byKey != 0) {
          return byKey;
        }
        if (const int byValue = compare(ia->second, ib->second); byValue != 0) {
          return byValue;
        }
      }
      return threeWay(ma.size(), mb.size());
    }
  }
}

bool matches(const Query& query, const Map& fields) {
  for (const auto& filter : query.filters) {
    const Value* value = fieldValue(fields, filter.field);
    // Without the rank test a range filter would let other kinds through: null ranks below
    // numbers, so a null field would pass "less than 5".
    if (!value || rank(*value) != rank(filter.value)) {
      return false;
    }
    const int c = compare(*value, filter.value);
    bool passes = false;
    switch (filter.op) {
      case Query::Operator::equal: passes = c == 0; break;
      case Query::Operator::lessThan: passes = c < 0; break;
      case Query::Operator::lessThanOrEqual: passes = c <= 0; break;
      case Query::Operator::greaterThan: passes = c > 0; break;
      case Query::Operator::greaterThanOrEqual: passes = c >= 0; break;
    }
    if (!passes) {
      return false;
    }
  }
  // A field that is present but null still counts as held; only a missing one excludes the
  // document.
  return std::all_of(query.orders.begin(), query.orders.end(),
                     [&](const Query::Order& order) { return fieldValue(fields, order.field) != nullptr; });
}

bool comesBefore(const Query& query, std::string_view nameA, const Map& a, std::string_view nameB, const Map& b) {
  static const Value absent;
  for (const auto& order : query.orders) {
    const Value* va = fieldValue(a, order.field);
    const Value* vb = fieldValue(b, order.field);
    const int c = compare(va ? *va : absent, vb ? *vb : absent);
    if (c != 0) {
      // For a descending order with values 10 in a and 7 in b, c is 1 and a comes first.
      return order.descending ? c > 0 : c < 0;
    }
  }
  // Names break ties, so different documents never compare as equivalent. The same document
  // against itself gives false, as a sort predicate requires.
  const bool descending = !query.orders.empty() && query.orders.back().descending;
  return descending ? nameB < nameA : nameA < nameB;
}

}  // namespace Platform::Cloud::QueryMatcher
