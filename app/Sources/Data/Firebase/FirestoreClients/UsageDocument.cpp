/*
 * Converts the usage counter to and from the field map of its cloud document, turning dates into
 * timestamps on the way out and back on the way in.
 */
#include "app/Sources/Data/Firebase/FirestoreClients/UsageDocument.hpp"

#include "platform/Cloud/FieldReaders.hpp"

namespace Vorna {

using Platform::Cloud::readField;
using Platform::Cloud::Timestamp;

Platform::Cloud::Map UsageDocument::encode() const {
  return {{"tokensUsed", tokensUsed},
          {"lastReset", Timestamp::fromDate(lastReset)},
          {"userID", userID},
          {"id", id},
          {"updatedAt", Timestamp::fromDate(updatedAt)}};
}

// The braced list is read in order, so values must follow the struct's member order.
UsageDocument UsageDocument::decode(const Platform::Cloud::Map& fields) {
  return {readField<std::int64_t>(fields, "tokensUsed"), readField<Timestamp>(fields, "lastReset").date(),
          readField<std::string>(fields, "userID"), readField<std::string>(fields, "id"),
          readField<Timestamp>(fields, "updatedAt").date()};
}

}  // namespace Vorna
