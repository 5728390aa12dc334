/*
 * Moves one day's completed count between a DailyProgress, a JSON object and the store's column
 * values. The public constructor rounds the date to the start of its day, while copying, decoding
 * and loading use the Exact one, so a date already stored is not shifted on the way in. Column
 * values are matched by position: date, count, id.
 */
#include "app/Sources/Data/SwiftData/SDDailyProgress.hpp"

#include <utility>

#include "app/Sources/Data/SwiftData/SDRecordCoding.hpp"

namespace Vorna::SDSchemaV1 {

using Platform::Date;
using Platform::Json;

SDDailyProgress::SDDailyProgress(Exact, Date date_, std::int64_t tasksCompleted_, std::string id_)
    : date(date_), tasksCompleted(tasksCompleted_), id(std::move(id_)) {}

// The temporary DailyProgress does the rounding, so 14:30 becomes 00:00 of that day. It needs id_
// before that is moved from, which holds because date is declared before id and so is initialized
// first.
SDDailyProgress::SDDailyProgress(Date date_, std::int64_t tasksCompleted_, std::string id_)
    : date(DailyProgress(id_, date_, tasksCompleted_).date), tasksCompleted(tasksCompleted_), id(std::move(id_)) {}

SDDailyProgress SDDailyProgress::initFromDailyProgress(const DailyProgress& progress) {
  return SDDailyProgress(Exact{}, progress.date, progress.tasksCompleted, progress.id);
}

void SDDailyProgress::update(const DailyProgress& progress) {
  date = progress.date;
  tasksCompleted = progress.tasksCompleted;
  // Equality and hashing use the id, so a record held in a hashed container must not be given a
  // different one here.
  id = progress.id;
}

// The date is rounded again in the calendar of the moment: midnight on the 5th saved at UTC+2 is
// 22:00 on the 4th in UTC, and would come out there as the 4th.
DailyProgress SDDailyProgress::toDailyProgress() const { return DailyProgress(id, date, tasksCompleted); }

void SDDailyProgress::encode(Json& out) const {
  out = Json::object();
  out["date"] = Platform::toJson(date);
  out["tasksCompleted"] = tasksCompleted;
  out["id"] = id;
}

Json SDDailyProgress::toJson() const {
  Json out;
  encode(out);
  return out;
}

SDDailyProgress SDDailyProgress::decode(const Json& json) {
  Platform::requireObject(json);
  const auto date = Platform::require<Date>(json, "date");
  const auto count = Platform::valueOr<std::int64_t>(json, "tasksCompleted", 0);
  auto id = Platform::optional<std::string>(json, "id");
  // A UUID is made only when the id is missing, so decoding such JSON twice gives two unequal
  // records.
  return SDDailyProgress(Exact{}, date, count, id ? std::move(*id) : SDRecordCoding::newUUIDText());
}

const Platform::EntitySchema& SDDailyProgress::entitySchema() {
  using Platform::PropertyType;
  static const Platform::EntitySchema schema{"SDDailyProgress",
                                             {
                                                 {"date", PropertyType::date, false, false},
                                                 {"tasksCompleted", PropertyType::integer, false, false},
                                                 {"id", PropertyType::text, false, true},
                                             },
                                             {}};
  return schema;
}

Platform::RecordValues SDDailyProgress::persistentValues() const {
  using Platform::persistentValue;
  return {persistentValue(date), persistentValue(tasksCompleted), persistentValue(id)};
}

SDDailyProgress SDDailyProgress::fromPersistentValues(const Platform::RecordValues& v) {
  using Platform::fromPersistentValue;
  return SDDailyProgress(Exact{}, fromPersistentValue<Date>(v[0]), fromPersistentValue<std::int64_t>(v[1]),
                         fromPersistentValue<std::string>(v[2]));
}

}  // namespace Vorna::SDSchemaV1
