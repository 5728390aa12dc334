/*
 * Creates the starting streak and converts streaks to and from JSON; `decode` asks for the same
 * keys that `toJson` writes, so the two must change together.
 */
#include "app/Sources/Data/Models/Streak.hpp"

#include "platform/Base/Json.hpp"
#include "platform/Base/UUID.hpp"

namespace Vorna {

Streak Streak::fresh() { return Streak(Platform::UUID().uuidString(), 0, 0, std::nullopt, 1); }

Platform::Json Streak::toJson() const {
  Platform::Json json = Platform::Json::object();
  json["id"] = id;
  json["currentCount"] = currentCount;
  json["bestCount"] = bestCount;
  // The key is left out when there is no date, and the optional read in `decode` turns that
  // absence back into `nullopt`.
  if (lastStreakDate) json["lastStreakDate"] = Platform::toJson(*lastStreakDate);
  json["threshold"] = threshold;
  return json;
}

Streak Streak::decode(const Platform::Json& json) {
  return Streak(Platform::require<std::string>(json, "id"), Platform::require<std::int64_t>(json, "currentCount"),
                Platform::require<std::int64_t>(json, "bestCount"),
                Platform::optional<Platform::Date>(json, "lastStreakDate"),
                Platform::require<std::int64_t>(json, "threshold"));
}

}  // namespace Vorna
