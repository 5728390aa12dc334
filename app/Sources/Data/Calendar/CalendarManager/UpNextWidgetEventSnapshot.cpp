/*
 * Turns the event list into the small records of the up-next file and reads such a record back.
 * Writing runs in one pass: upcomingEvents selects, converts and sorts the events, toJson turns
 * each record into an object, and writeSnapshots puts the array in the file. The selection depends
 * only on its arguments and the current calendar, and nothing is kept between calls. Writing and
 * removing meet at the path that fileURL gives.
 */
#include "app/Sources/Data/Calendar/CalendarManager/UpNextWidgetEventSnapshot.hpp"

#include <algorithm>
#include <system_error>
#include <tuple>

#include "app/Sources/Data/Calendar/EventUtils/EventDates.hpp"
#include "app/Sources/Data/Models/SharedFileLocations.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/ISO8601DateFormatter.hpp"
#include "platform/Base/Json.hpp"

namespace Vorna {
namespace {

std::optional<std::string> symbolFor(ZelCore::EventType type) {
  switch (type) {
    case ZelCore::EventType::birthday:
      return "gift.fill";
    case ZelCore::EventType::outOfOffice:
      return "airplane";
    case ZelCore::EventType::focusTime:
      return "target";
    case ZelCore::EventType::workingLocation:
      return "location.fill";
    // These kinds carry no symbol, so toJson leaves the key out. They are listed instead of using
    // a default label, which lets a compiler warn when a new kind is not handled here.
    case ZelCore::EventType::defaultEvent:
    case ZelCore::EventType::fromGmail:
      break;
  }
  return std::nullopt;
}

}  // namespace

Platform::Json UpNextWidgetEventSnapshot::toJson() const {
  const Platform::ISO8601DateFormatter iso;
  // Inserted in sorted order: the JSON keeps the order its keys were set in.
  Platform::Json json = Platform::Json::object();
  json["calendarID"] = calendarID;
  json["colorHex"] = colorHex;
  json["endDate"] = iso.string(endDate);
  json["id"] = id;
  json["isAllDay"] = isAllDay;
  if (location) json["location"] = *location;
  json["startDate"] = iso.string(startDate);
  if (symbolName) json["symbolName"] = *symbolName;
  json["title"] = title;
  return json;
}

UpNextWidgetEventSnapshot UpNextWidgetEventSnapshot::decode(const Platform::Json& json) {
  // The values fill the struct by position, so their order must match the field declarations;
  // swapping two of the strings would still compile.
  return {Platform::require<std::string>(json, "id"),
          Platform::require<std::string>(json, "calendarID"),
          Platform::require<std::string>(json, "title"),
          Platform::requireDate(json, "startDate", Platform::JsonDateForm::iso8601),
          Platform::requireDate(json, "endDate", Platform::JsonDateForm::iso8601),
          Platform::require<bool>(json, "isAllDay"),
          Platform::require<std::string>(json, "colorHex"),
          Platform::optional<std::string>(json, "location"),
          Platform::optional<std::string>(json, "symbolName")};
}

std::filesystem::path UpNextWidgetEventSnapshot::fileURL() { return SharedKeys::appGroupFileURL(fileName); }

std::vector<UpNextWidgetEventSnapshot> UpNextWidgetEventSnapshot::upcomingEvents(
    const std::vector<ZelCore::Event>& events, Platform::Date now, int days) {
  const auto calendar = Platform::Calendar::current();
  // With `now` on Monday 15:00 and `days` 2, the window runs from Monday 00:00 to Wednesday 00:00.
  const Platform::Date dayStart = calendar.startOfDay(now);
  // Calendar days, so a day across a clock change keeps its local length.
  const Platform::Date windowEnd = calendar.dateByAdding(Platform::Calendar::Component::day, days, dayStart)
                                       .value_or(now.addingTimeInterval(days * 86'400.0));
  std::vector<UpNextWidgetEventSnapshot> snapshots;
  for (const auto& event : events) {
    // A birthday counts as all-day even when its own flag is unset, and the record carries this
    // combined value.
    const bool allDay = event.isAllDay || event.type == ZelCore::EventType::birthday;
    const Platform::Date end = allDay ? EventUtils::dayInterval(event, calendar, calendar.timeZone()) : event.endDate;
    // All-day items are measured against the start of today: one whose last day was yesterday ends
    // exactly at dayStart and drops out, while today's stays even at 23:00. A timed event ending
    // exactly at `now` is already out.
    const bool selected = allDay ? end > dayStart && event.startDate < windowEnd
                                 : event.endDate > now && event.startDate < windowEnd;
    if (!selected) continue;
    snapshots.push_back({event.id, event.calendarID, event.title, event.startDate, end, allDay, event.color,
                         event.location, symbolFor(event.type)});
  }
  std::sort(snapshots.begin(), snapshots.end(), [](const auto& a, const auto& b) {
    // The id settles ties between events with equal times, since std::sort does not keep the order
    // of equal elements.
    return std::tie(a.startDate, a.endDate, a.id) < std::tie(b.startDate, b.endDate, b.id);
  });
  return snapshots;
}

void UpNextWidgetEventSnapshot::writeSnapshots(const std::vector<ZelCore::Event>& events, Platform::Date now,
                                               int days) {
  // With no upcoming events the file still gets an empty array, which clears earlier entries. The
  // `replace` handler below turns invalid UTF-8 in a title into U+FFFD, where the default handler
  // would throw.
  Platform::Json list = Platform::Json::array();
  for (const auto& snapshot : upcomingEvents(events, now, days)) list.push_back(snapshot.toJson());
  // A rename over the old file: the previous file stays whole until the new one is complete.
  Platform::writeFileAtomically(fileURL(), list.dump(-1, ' ', false, Platform::Json::error_handler_t::replace));
}

void UpNextWidgetEventSnapshot::removeSnapshots() {
  const auto file = fileURL();
  // With an error code, remove reports a missing file as no error, and a real failure can be
  // rethrown as FileError.
  std::error_code error;
  std::filesystem::remove(file, error);
  if (error) throw Platform::FileError(file, error.message());
}

}  // namespace Vorna
