/*
 * Translates values, field maps and queries to and from Firestore's protobuf messages. The value
 * and field map conversions call each other, so nested arrays and maps are walked by recursion.
 * Encoding fills a message the caller owns without clearing it first, so it expects a fresh one;
 * decoding returns a new object. Query conversion relies on the value conversion for filter
 * operands, and throws CloudError for a collection selection or filter that Query cannot express.
 */
#include "platform/Cloud/ProtoCodec.hpp"

#include "platform/Cloud/CloudError.hpp"

namespace Platform::Cloud::ProtoCodec {

namespace v1 = google::firestore::v1;

void encode(Timestamp time, google::protobuf::Timestamp& out) {
  out.set_seconds(time.seconds);
  out.set_nanos(time.nanos);
}

Timestamp decode(const google::protobuf::Timestamp& time) { return {time.seconds(), time.nanos()}; }

// The branch is picked at compile time for each alternative of the variant. The final else takes
// whatever is not named above it and hands it to encodeFields as a Map, so a new kind of value
// needs a branch of its own.
void encode(const Value& value, v1::Value& out) {
  std::visit(
      [&out](const auto& kind) {
        using T = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<T, std::nullptr_t>) {
          // Written explicitly, so the message says null rather than nothing, though decode turns
          // both into null.
          out.set_null_value(google::protobuf::NULL_VALUE);
        } else if constexpr (std::is_same_v<T, bool>) {
          out.set_boolean_value(kind);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          out.set_integer_value(kind);
        } else if constexpr (std::is_same_v<T, double>) {
          out.set_double_value(kind);
        } else if constexpr (std::is_same_v<T, Timestamp>) {
          encode(kind, *out.mutable_timestamp_value());
        } else if constexpr (std::is_same_v<T, std::string>) {
          out.set_string_value(kind);
        } else if constexpr (std::is_same_v<T, Bytes>) {
          out.set_bytes_value(kind.data);
        } else if constexpr (std::is_same_v<T, Reference>) {
          out.set_reference_value(kind.name);
        } else if constexpr (std::is_same_v<T, GeoPoint>) {
          out.mutable_geo_point_value()->set_latitude(kind.latitude);
          out.mutable_geo_point_value()->set_longitude(kind.longitude);
        } else if constexpr (std::is_same_v<T, Array>) {
          // Asking for the mutable array selects that member even when there are no elements.
          // Without it an empty array would leave the value unset and come back from decode as
          // null. The same holds for an empty map below.
          auto& values = *out.mutable_array_value()->mutable_values();
          values.Reserve(static_cast<int>(kind.size()));
          for (const auto& element : kind) {
            encode(element, *values.Add());
          }
        } else {
          encodeFields(kind, *out.mutable_map_value()->mutable_fields());
        }
      },
      value.kind);
}

Value decode(const v1::Value& value) {
  switch (value.value_type_case()) {
    case v1::Value::kBooleanValue: return value.boolean_value();
    // Protobuf's 64-bit type may be a different built-in type than std::int64_t, so the cast names
    // the exact alternative wanted.
    case v1::Value::kIntegerValue: return static_cast<std::int64_t>(value.integer_value());
    case v1::Value::kDoubleValue: return value.double_value();
    case v1::Value::kTimestampValue: return decode(value.timestamp_value());
    case v1::Value::kStringValue: return value.string_value();
    case v1::Value::kBytesValue: return Bytes{value.bytes_value()};
    case v1::Value::kReferenceValue: return Reference{value.reference_value()};
    case v1::Value::kGeoPointValue:
      return GeoPoint{value.geo_point_value().latitude(), value.geo_point_value().longitude()};
    case v1::Value::kArrayValue: {
      Array out;
      out.reserve(static_cast<std::size_t>(value.array_value().values_size()));
      for (const auto& element : value.array_value().values()) {
        out.push_back(decode(element));
      }
      return out;
    }
    case v1::Value::kMapValue: return decodeFields(value.map_value().fields());
    // An unset value, or a kind not listed above, reads as null instead of failing.
    case v1::Value::kNullValue:
    case v1::Value::VALUE_TYPE_NOT_SET:
    default: return nullptr;
  }
}

void encodeFields(const Map& fields, google::protobuf::Map<std::string, v1::Value>& out) {
  for (const auto& [key, value] : fields) {
    // Indexing creates the entry when the key is new. Entries already in the map under other keys
    // stay.
    encode(value, out[key]);
  }
}

Map decodeFields(const google::protobuf::Map<std::string, v1::Value>& fields) {
  Map out;
  for (const auto& [key, value] : fields) {
    out.emplace(key, decode(value));
  }
  return out;
}

namespace {

v1::StructuredQuery::FieldFilter::Operator wireOperator(Query::Operator op) {
  using Wire = v1::StructuredQuery::FieldFilter;
  switch (op) {
    case Query::Operator::equal: return Wire::EQUAL;
    case Query::Operator::lessThan: return Wire::LESS_THAN;
    case Query::Operator::lessThanOrEqual: return Wire::LESS_THAN_OR_EQUAL;
    case Query::Operator::greaterThan: return Wire::GREATER_THAN;
    case Query::Operator::greaterThanOrEqual: return Wire::GREATER_THAN_OR_EQUAL;
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return Wire::EQUAL;
}

// Being noreturn lets callers use it in a switch default or a guard with no return after it. The
// argument completes the message: "operator" gives "The query operator is not supported."
[[noreturn]] void unsupported(const std::string& what) {
  throw CloudError(CloudError::Code::invalidArgument, "The query " + what + " is not supported.");
}

// Appends to out.filters in the order met, flattening nested conjunctions: a AND (b AND c) becomes
// the list a, b, c. That keeps the meaning only because Query requires all its filters to hold, so
// any other composite operator is refused.
void decodeFilter(const v1::StructuredQuery::Filter& filter, Query& out) {
  using Wire = v1::StructuredQuery::FieldFilter;
  if (filter.has_composite_filter()) {
    if (filter.composite_filter().op() != v1::StructuredQuery::CompositeFilter::AND) {
      unsupported("operator");
    }
    for (const auto& nested : filter.composite_filter().filters()) {
      decodeFilter(nested, out);
    }
    return;
  }
  if (!filter.has_field_filter()) {
    unsupported("filter");
  }
  const auto& field = filter.field_filter();
  Query::Operator op{};
  switch (field.op()) {
    case Wire::EQUAL: op = Query::Operator::equal; break;
    case Wire::LESS_THAN: op = Query::Operator::lessThan; break;
    case Wire::LESS_THAN_OR_EQUAL: op = Query::Operator::lessThanOrEqual; break;
    case Wire::GREATER_THAN: op = Query::Operator::greaterThan; break;
    case Wire::GREATER_THAN_OR_EQUAL: op = Query::Operator::greaterThanOrEqual; break;
    default: unsupported("operator");
  }
  out.filters.push_back({field.field().field_path(), op, decode(field.value())});
}

}  // namespace

void encode(const Query& query, v1::StructuredQuery& out) {
  out.add_from()->set_collection_id(query.collection);
  auto fieldFilter = [](const Query::Filter& filter, v1::StructuredQuery::FieldFilter& wire) {
    wire.mutable_field()->set_field_path(filter.field);
    wire.set_op(wireOperator(filter.op));
    encode(filter.value, *wire.mutable_value());
  };
  // One filter is sent bare and two or more are wrapped in an AND. With none, the where clause is
  // never touched, so decode sees has_where() as false. decodeFilter accepts both shapes and
  // restores the same list.
  if (query.filters.size() == 1) {
    fieldFilter(query.filters.front(), *out.mutable_where()->mutable_field_filter());
  } else if (query.filters.size() > 1) {
    auto& composite = *out.mutable_where()->mutable_composite_filter();
    composite.set_op(v1::StructuredQuery::CompositeFilter::AND);
    for (const auto& filter : query.filters) {
      fieldFilter(filter, *composite.add_filters()->mutable_field_filter());
    }
  }
  for (const auto& order : query.orders) {
    auto& wire = *out.add_order_by();
    wire.mutable_field()->set_field_path(order.field);
    wire.set_direction(order.descending ? v1::StructuredQuery::DESCENDING : v1::StructuredQuery::ASCENDING);
  }
  if (query.limit) {
    // The limit is a wrapper message, so a limit of 0 stays distinct from no limit at all.
    out.mutable_limit()->set_value(*query.limit);
  }
}

Query decode(const v1::StructuredQuery& query) {
  // The count is tested first because from(0) needs an element to exist. A selection that also
  // covers descendant collections is refused, as Query names a single collection.
  if (query.from_size() != 1 || query.from(0).all_descendants()) {
    unsupported("collection selection");
  }
  Query out;
  out.collection = query.from(0).collection_id();
  if (query.has_where()) {
    decodeFilter(query.where(), out);
  }
  for (const auto& order : query.order_by()) {
    // Any direction other than DESCENDING, an unspecified one included, reads as ascending.
    out.orders.push_back({order.field().field_path(), order.direction() == v1::StructuredQuery::DESCENDING});
  }
  if (query.has_limit()) {
    out.limit = query.limit().value();
  }
  return out;
}

}  // namespace Platform::Cloud::ProtoCodec
