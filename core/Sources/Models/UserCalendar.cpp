/*
 * Turns calendars of the platform's store into records and carries those records to and from JSON.
 * Store calendars enter through fromEventKit; saved ones enter through decode, which reads back
 * the six keys toJson writes, so a key changed in one must change in the other.
 */
#include "core/Sources/Models/UserCalendar.hpp"

#include "core/Sources/Utils/Color.hpp"
#include "core/Sources/Utils/Hashing.hpp"
#include "platform/Base/Json.hpp"
#include "platform/CalendarStore/StoreCalendar.hpp"

namespace ZelCore {

UserCalendar UserCalendar::fromEventKit(const Platform::StoreCalendar& calendar) {
  // The store keeps 8-bit channels; n / 255 × 255 truncates back to n for every channel value.
  const Color color{calendar.color.red / 255.0, calendar.color.green / 255.0, calendar.color.blue / 255.0,
                    calendar.color.alpha / 255.0};
  // The store tells just whether changes are allowed, so owner never comes from here. Visibility
  // is not a constructor argument, so the new record starts out visible.
  return UserCalendar(calendar.allowsContentModifications ? AccessRole::writer : AccessRole::reader,
                      color.platformHexString(), calendar.calendarIdentifier, calendar.title,
                      CalendarSource::appleCalendar());
}

bool UserCalendar::canWrite() const { return accessRole == AccessRole::owner || accessRole == AccessRole::writer; }

Platform::Json UserCalendar::toJson() const {
  Platform::Json json = Platform::Json::object();
  json["accessRole"] = ZelCore::toJson(accessRole);
  json["color"] = color;
  json["id"] = id;
  json["isVisible"] = isVisible;
  json["title"] = title;
  json["calendarSource"] = calendarSource.toJson();
  return json;
}

UserCalendar UserCalendar::decode(const Platform::Json& json) {
  Platform::requireObject(json);
  const auto role = decodeAccessRole(Platform::require<Platform::Json>(json, "accessRole"), "accessRole");
  UserCalendar calendar(role, Platform::require<std::string>(json, "color"), Platform::require<std::string>(json, "id"),
                        Platform::require<std::string>(json, "title"),
                        Platform::require<CalendarSource>(json, "calendarSource"));
  // Set after construction because the constructor does not take it; without this line a hidden
  // calendar would come back visible.
  calendar.isVisible = Platform::require<bool>(json, "isVisible");
  return calendar;
}

}  // namespace ZelCore

// Mixes in the same six fields the defaulted equality compares, so equal calendars hash alike.
// Hiding or renaming a calendar changes its hash, so one kept in an unordered container must be
// taken out before it is changed.
std::size_t std::hash<ZelCore::UserCalendar>::operator()(const ZelCore::UserCalendar& calendar) const noexcept {
  std::size_t seed = 0;
  ZelCore::hashCombine(seed, static_cast<int>(calendar.accessRole));
  ZelCore::hashCombine(seed, calendar.color);
  ZelCore::hashCombine(seed, calendar.id);
  ZelCore::hashCombine(seed, calendar.isVisible);
  ZelCore::hashCombine(seed, calendar.title);
  ZelCore::hashCombine(seed, calendar.calendarSource);
  return seed;
}
