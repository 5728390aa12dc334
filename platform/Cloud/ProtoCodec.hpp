#pragma once

// Conversions between our values and the wire messages. Included only by the layer's own sources
// and the test service: the generated headers are heavy.

#include "platform/Cloud/Query.hpp"
#include "platform/Cloud/Value.hpp"

#include "google/firestore/v1/document.pb.h"
#include "google/firestore/v1/query.pb.h"

#include <google/protobuf/timestamp.pb.h>

namespace Platform::Cloud::ProtoCodec {

// The largest document the service takes, encoded.
constexpr std::size_t maximumDocumentBytes = 1024 * 1024 - 4;

void encode(const Value& value, google::firestore::v1::Value& out);
Value decode(const google::firestore::v1::Value& value);
void encodeFields(const Map& fields, google::protobuf::Map<std::string, google::firestore::v1::Value>& out);
Map decodeFields(const google::protobuf::Map<std::string, google::firestore::v1::Value>& fields);

void encode(Timestamp time, google::protobuf::Timestamp& out);
Timestamp decode(const google::protobuf::Timestamp& time);

void encode(const Query& query, google::firestore::v1::StructuredQuery& out);
// Throws CloudError(invalidArgument) for a query shape we do not take (several collections, other
// filters).
Query decode(const google::firestore::v1::StructuredQuery& query);

}  // namespace Platform::Cloud::ProtoCodec
