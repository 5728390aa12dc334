#pragma once

#include <string>

#include "app/Sources/Data/Firebase/FirestoreClients/PremiumUsage.hpp"
#include "platform/Cloud/Value.hpp"

namespace Vorna {

// A document of "usage": "tokensUsed" (integer), "lastReset" (timestamp), "userID", "id" and
// "updatedAt" (timestamp), every field always written and required.
struct UsageDocument {
  std::int64_t tokensUsed = 0;
  Platform::Date lastReset;
  std::string userID;
  std::string id;
  Platform::Date updatedAt;

  Platform::Cloud::Map encode() const;
  static UsageDocument decode(const Platform::Cloud::Map& fields);
  PremiumUsage usage() const { return {tokensUsed, lastReset}; }
};

}  // namespace Vorna
