/*
 * Converts a streak to its cloud document and back, and the document to and from a field map. On
 * the way up, of builds the document and encode writes the map; on the way down, decode reads the
 * map and streak builds the app's value. Dates cross as cloud timestamps.
 */
#include "app/Sources/Data/Firebase/FirestoreClients/StreakDocument.hpp"

#include "platform/Cloud/FieldReaders.hpp"

namespace Vorna {

using Platform::Cloud::readField;
using Platform::Cloud::readOptionalField;
using Platform::Cloud::Timestamp;

StreakDocument StreakDocument::of(const Streak& streak, const std::string& userID, Platform::Date now) {
  // Values follow the order of the struct's members, so reordering those shifts what lands where.
  // Both dates take now, which means each upload renews createdAt too, and the flag stays false
  // until encryptFields is called.
  return {userID, userID, streak.currentCount, streak.bestCount, streak.lastStreakDate, streak.threshold, now, now, false};
}

Streak StreakDocument::streak() const { return Streak(id, currentCount, bestCount, lastStreakDate, threshold); }

Platform::Cloud::Map StreakDocument::encode() const {
  Platform::Cloud::Map fields{{"id", id},
                              {"userID", userID},
                              {"currentCount", currentCount},
                              {"bestCount", bestCount},
                              {"threshold", threshold},
                              {"createdAt", Timestamp::fromDate(createdAt)},
                              {"isEncrypted", isEncrypted}};
  // An unset date leaves its key out of the map, which decode's optional read turns back into an
  // unset date.
  if (lastStreakDate) fields.emplace("lastStreakDate", Timestamp::fromDate(*lastStreakDate));
  if (updatedAt) fields.emplace("updatedAt", Timestamp::fromDate(*updatedAt));
  return fields;
}

StreakDocument StreakDocument::decode(const Platform::Cloud::Map& fields) {
  StreakDocument document;
  document.id = readField<std::string>(fields, "id");
  document.userID = readField<std::string>(fields, "userID");
  document.currentCount = readField<std::int64_t>(fields, "currentCount");
  document.bestCount = readField<std::int64_t>(fields, "bestCount");
  if (const auto last = readOptionalField<Timestamp>(fields, "lastStreakDate")) document.lastStreakDate = last->date();
  document.threshold = readField<std::int64_t>(fields, "threshold");
  document.createdAt = readField<Timestamp>(fields, "createdAt").date();
  if (const auto updated = readOptionalField<Timestamp>(fields, "updatedAt")) document.updatedAt = updated->date();
  document.isEncrypted = readField<bool>(fields, "isEncrypted");
  return document;
}

}  // namespace Vorna
