/*
 * Builds one day's count of finished tasks and carries it to JSON and back. The constructors
 * defined here move the date to the start of its day, while decode() goes through another one,
 * picked by the Stored tag.
 */
#include "app/Sources/Data/Models/DailyProgress.hpp"

#include "platform/Base/Calendar.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/UUID.hpp"

namespace Vorna {

DailyProgress::DailyProgress(Platform::Date day, std::int64_t completed)
    : DailyProgress(Platform::UUID().uuidString(), day, completed) {}

// A date of 15:40 becomes the start of that same day in the current calendar, so times within one
// day give equal dates.
DailyProgress::DailyProgress(std::string progressID, Platform::Date day, std::int64_t completed)
    : id(std::move(progressID)), date(Platform::Calendar::current().startOfDay(day)), tasksCompleted(completed) {}

Platform::Json DailyProgress::toJson() const {
  Platform::Json json = Platform::Json::object();
  json["id"] = id;
  json["date"] = Platform::toJson(date);
  json["tasksCompleted"] = tasksCompleted;
  return json;
}

void DailyProgress::encode(Platform::Json& out) const { out = toJson(); }

DailyProgress DailyProgress::decode(const Platform::Json& json) {
  return DailyProgress(Stored{}, Platform::require<std::string>(json, "id"),
                       Platform::require<Platform::Date>(json, "date"),
                       Platform::require<std::int64_t>(json, "tasksCompleted"));
}

}  // namespace Vorna
