#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/Sources/Data/Models/Streak.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Cloud/Value.hpp"

namespace Vorna {

// The document of "streaks", one per user under the user id: "id" and "userID" (both the user
// id), "currentCount", "bestCount", "lastStreakDate" (only when set), "threshold", "createdAt",
// "updatedAt" (only when set) and "isEncrypted". Nothing in it is sealed: the flag only says the
// uploader had the recovery code. Reading needs every key but the two optional ones.
struct StreakDocument {
  std::string id;
  std::string userID;
  std::int64_t currentCount = 0;
  std::int64_t bestCount = 0;
  std::optional<Platform::Date> lastStreakDate;
  std::int64_t threshold = 1;
  Platform::Date createdAt;
  std::optional<Platform::Date> updatedAt;
  bool isEncrypted = false;

  // The upload form of `streak` for `userID`, stamped `now` (the streak's own id is not written).
  static StreakDocument of(const Streak& streak, const std::string& userID, Platform::Date now);
  // The app's streak: its id is the document's (the user id).
  Streak streak() const;

  Platform::Cloud::Map encode() const;
  static StreakDocument decode(const Platform::Cloud::Map& fields);

  void encryptFields() { isEncrypted = true; }
  void decryptFields() { isEncrypted = false; }
};

}  // namespace Vorna
