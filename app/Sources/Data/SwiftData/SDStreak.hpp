#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/Sources/Data/Models/Streak.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/JsonFwd.hpp"
#include "platform/Persistence/PersistentModel.hpp"

namespace Vorna::SDSchemaV1 {

// The stored completion streak. Unlike the other records, two streaks are equal (and hash alike)
// when their ids are.
class SDStreak {
 public:
  SDStreak(std::int64_t currentCount, std::int64_t bestCount, std::optional<Platform::Date> lastStreakDate,
           std::int64_t threshold, std::string id);

  static SDStreak initFromStreak(const Streak& streak);
  void update(const Streak& streak);
  Streak toStreak() const;

  // "currentCount", "bestCount", "lastStreakDate" (only when present), "threshold", "id". Reading
  // fills missing counts with 0, a missing threshold with 3 and a missing id with a new UUID.
  Platform::Json toJson() const;
  void encode(Platform::Json& out) const;
  static SDStreak decode(const Platform::Json& json);

  static const Platform::EntitySchema& entitySchema();
  Platform::RecordValues persistentValues() const;
  static SDStreak fromPersistentValues(const Platform::RecordValues& values);

  std::int64_t currentCount = 0;
  std::int64_t bestCount = 0;
  std::optional<Platform::Date> lastStreakDate;
  std::int64_t threshold = 0;
  std::string id;

  Platform::PersistentIdentifier persistentModelID = Platform::PersistentIdentifier::makeDetached();

  bool operator==(const SDStreak& other) const { return id == other.id; }
};

}  // namespace Vorna::SDSchemaV1

namespace Vorna {
using SDStreak = SDSchemaV1::SDStreak;
}

template <>
struct std::hash<Vorna::SDSchemaV1::SDStreak> {
  std::size_t operator()(const Vorna::SDSchemaV1::SDStreak& streak) const noexcept {
    return std::hash<std::string>{}(streak.id);
  }
};
