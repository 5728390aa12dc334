/*
 * Turns calendar events into the records the grid draws, and gives those records their task ids,
 * their equality and their tie-breaking order. fromEvent copies an event field by field and puts
 * its participants in a shared list, so copies of a record point to the same attendees. taskUUID
 * derives a record id from a task id, and idPrecedes derives it again to tell whether a record
 * carries such an id. A change to how taskUUID hashes therefore reaches the sort order too.
 */
#include "app/Sources/Planner/MacPlanner/CalendarEvent.hpp"

#include <algorithm>

#include "core/Sources/Models/Event.hpp"
#include "platform/Crypto/SeededHash.hpp"

namespace Vorna {

const std::vector<ZelCore::Participant>& CalendarEvent::attendeeList() const {
  // Static, so the reference returned for a null list stays valid after the call.
  static const std::vector<ZelCore::Participant> none;
  return attendees ? *attendees : none;
}

CalendarEvent::Attendees CalendarEvent::makeAttendees(std::vector<ZelCore::Participant> participants) {
  if (participants.empty()) return nullptr;
  return std::make_shared<const std::vector<ZelCore::Participant>>(std::move(participants));
}

CalendarEvent CalendarEvent::fromEvent(Platform::UUID id, const ZelCore::Event& event, std::optional<std::string> calendarName) {
  CalendarEvent record;
  record.id = id;
  record.title = event.title;
  record.start = event.startDate;
  record.end = event.endDate;
  record.color = ZelCore::Color::fromPlatformHex(event.color);
  record.location = event.location;
  record.notes = event.notes;
  // Stops at the first match; when no attendee is the user, selfStatus stays empty.
  const auto self = std::ranges::find_if(event.attendees, [](const ZelCore::Participant& p) { return p.isSelf(); });
  if (self != event.attendees.end()) record.selfStatus = self->status;
  record.isFocusTime = event.type == ZelCore::EventType::focusTime;
  record.isOutOfOffice = event.type == ZelCore::EventType::outOfOffice;
  record.isBirthday = event.type == ZelCore::EventType::birthday;
  record.attendees = makeAttendees(event.attendees);
  record.calendarName = std::move(calendarName);
  return record;
}

Platform::UUID CalendarEvent::uuidOfHash(std::uint64_t hash) {
  Platform::UUID::Bytes bytes{};
  // i = 0 shifts by 56 and takes the top byte, i = 7 shifts by 0 and takes the lowest; bytes{} has
  // already zeroed the other eight.
  for (std::size_t i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(hash >> (8 * (7 - i)));
  return Platform::UUID(bytes);
}

Platform::UUID CalendarEvent::taskUUID(std::string_view taskId) {
  if (const auto parsed = Platform::UUID::fromString(taskId)) return *parsed;
  return uuidOfHash(Platform::seededHash("task", taskId));
}

namespace {
// The task id a record's id was hashed from, when the id differs from run to run.
const std::string* hashedTaskId(const CalendarEvent& record) {
  // A task id that parses as a UUID is used directly by taskUUID, so it needs no special place in
  // the order.
  if (!record.isTask || !record.taskId || Platform::UUID::fromString(*record.taskId)) return nullptr;
  // A record made field by field may carry an id of its own, the same in every run.
  return record.id == CalendarEvent::taskUUID(*record.taskId) ? &*record.taskId : nullptr;
}
}  // namespace

bool CalendarEvent::idPrecedes(const CalendarEvent& a, const CalendarEvent& b) {
  const std::string* x = hashedTaskId(a);
  const std::string* y = hashedTaskId(b);
  // Just one of the two ids is hashed: the record with the run-independent id goes first.
  if ((x == nullptr) != (y == nullptr)) return x == nullptr;
  // Compared as text, so "t10" precedes "t9". Equal task ids fall through to the record ids, which
  // are then equal as well, and neither record precedes the other.
  if (x != nullptr && *x != *y) return *x < *y;
  return a.id < b.id;
}

bool CalendarEvent::operator==(const CalendarEvent& other) const {
  // The same shared list settles it without a walk through the participants; otherwise contents
  // decide, and null equals an empty list.
  const bool sameAttendees = attendees == other.attendees || attendeeList() == other.attendeeList();
  return id == other.id && title == other.title && start == other.start && end == other.end && color == other.color &&
         location == other.location && notes == other.notes && isTask == other.isTask && taskId == other.taskId &&
         isDone == other.isDone && selfStatus == other.selfStatus && isFocusTime == other.isFocusTime &&
         isOutOfOffice == other.isOutOfOffice && isBirthday == other.isBirthday &&
         isInteractive == other.isInteractive && sameAttendees && calendarName == other.calendarName;
}

}  // namespace Vorna
