/*
 * Converts the stored streak to and from the Streak model, JSON and the ordered persistence
 * values. Because equality and hashing use id, update can change what a record equals, so a record
 * held in a hashed container must not be given a different id there. There is no default
 * constructor, so the reading methods collect their values first and build the record in one step.
 */
#include "app/Sources/Data/SwiftData/SDStreak.hpp"

#include <utility>

#include "app/Sources/Data/SwiftData/SDRecordCoding.hpp"

namespace Vorna::SDSchemaV1 {

using Platform::Date;
using Platform::Json;

// Three of the parameters are integers, so exchanging the counts or the threshold would compile
// without complaint. The values are stored as given; bestCount is not raised to match a larger
// currentCount.
SDStreak::SDStreak(std::int64_t currentCount_, std::int64_t bestCount_, std::optional<Date> lastStreakDate_,
                   std::int64_t threshold_, std::string id_)
    : currentCount(currentCount_),
      bestCount(bestCount_),
      lastStreakDate(lastStreakDate_),
      threshold(threshold_),
      id(std::move(id_)) {}

SDStreak SDStreak::initFromStreak(const Streak& streak) {
  return SDStreak(streak.currentCount, streak.bestCount, streak.lastStreakDate, streak.threshold, streak.id);
}

void SDStreak::update(const Streak& streak) {
  currentCount = streak.currentCount;
  bestCount = streak.bestCount;
  lastStreakDate = streak.lastStreakDate;
  threshold = streak.threshold;
  id = streak.id;
}

// Streak takes its id first, while this record's constructor takes it last.
Streak SDStreak::toStreak() const { return Streak(id, currentCount, bestCount, lastStreakDate, threshold); }

void SDStreak::encode(Json& out) const {
  out = Json::object();
  out["currentCount"] = currentCount;
  out["bestCount"] = bestCount;
  // Leaves the key out when there is no date, where the project, section and task records write
  // null. decode reads the missing key back as no date.
  if (lastStreakDate) out["lastStreakDate"] = Platform::toJson(*lastStreakDate);
  out["threshold"] = threshold;
  out["id"] = id;
}

Json SDStreak::toJson() const {
  Json out;
  encode(out);
  return out;
}

SDStreak SDStreak::decode(const Json& json) {
  Platform::requireObject(json);
  const auto current = Platform::valueOr<std::int64_t>(json, "currentCount", 0);
  const auto best = Platform::valueOr<std::int64_t>(json, "bestCount", 0);
  const auto last = Platform::optional<Date>(json, "lastStreakDate");
  // An empty object therefore gives counts of 0, no date, a threshold of 3 and a new id, and
  // decoding it twice gives two unequal streaks.
  const auto threshold = Platform::valueOr<std::int64_t>(json, "threshold", 3);
  auto id = Platform::optional<std::string>(json, "id");
  // A UUID is generated only when the id is missing; otherwise the text is moved out of the local
  // optional.
  return SDStreak(current, best, last, threshold, id ? std::move(*id) : SDRecordCoding::newUUIDText());
}

const Platform::EntitySchema& SDStreak::entitySchema() {
  using Platform::PropertyType;
  static const Platform::EntitySchema schema{"SDStreak",
                                             {
                                                 {"currentCount", PropertyType::integer, false, false},
                                                 {"bestCount", PropertyType::integer, false, false},
                                                 {"lastStreakDate", PropertyType::date, true, false},
                                                 {"threshold", PropertyType::integer, false, false},
                                                 {"id", PropertyType::text, false, true},
                                             },
                                             {}};
  return schema;
}

Platform::RecordValues SDStreak::persistentValues() const {
  using Platform::persistentValue;
  // Five values in the order of the schema's columns, with id last.
  return {persistentValue(currentCount), persistentValue(bestCount), persistentValue(lastStreakDate),
          persistentValue(threshold), persistentValue(id)};
}

SDStreak SDStreak::fromPersistentValues(const Platform::RecordValues& v) {
  using Platform::fromPersistentValue;
  // The order in which C++ evaluates these arguments is unspecified, which does not matter because
  // each names its own position in v.
  return SDStreak(fromPersistentValue<std::int64_t>(v[0]), fromPersistentValue<std::int64_t>(v[1]),
                  fromPersistentValue<std::optional<Date>>(v[2]), fromPersistentValue<std::int64_t>(v[3]),
                  fromPersistentValue<std::string>(v[4]));
}

}  // namespace Vorna::SDSchemaV1
