#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/Sources/Data/Models/DailyProgress.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Cloud/Value.hpp"

namespace Vorna {

// A document of "dailyProgresses", one per record under its id: "id", "userID", "date",
// "tasksCompleted", "createdAt", "updatedAt" (only when set) and "isEncrypted". Nothing in it is
// sealed: the flag only says the uploader had the recovery code. Reading needs every key but
// "updatedAt".
struct DailyProgressDocument {
  std::string id;
  std::string userID;
  Platform::Date date;
  std::int64_t tasksCompleted = 0;
  Platform::Date createdAt;
  std::optional<Platform::Date> updatedAt;
  bool isEncrypted = false;

  // The upload form of `progress` for `userID`, stamped `now`; the date is written as it stands.
  static DailyProgressDocument of(const DailyProgress& progress, const std::string& userID, Platform::Date now);
  // The app's record, dated at the start of its day in `calendar`.
  DailyProgress progress(const Platform::Calendar& calendar) const;

  Platform::Cloud::Map encode() const;
  static DailyProgressDocument decode(const Platform::Cloud::Map& fields);

  void encryptFields() { isEncrypted = true; }
  void decryptFields() { isEncrypted = false; }
};

}  // namespace Vorna
