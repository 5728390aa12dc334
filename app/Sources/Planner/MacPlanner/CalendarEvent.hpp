#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Sources/Models/Participant.hpp"
#include "core/Sources/Models/ResponseStatus.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/UUID.hpp"

namespace ZelCore {
struct Event;
}

namespace Vorna {

// One timed item of the week grid: a timed calendar event, a task placed on the grid, or a read-only
// busy time of another person. The grid's views draw and report these records only; `id` is what
// the controller maps back to the event or task. A value: copying one is cheap, as the attendee
// list is shared and never changed in place.
struct CalendarEvent {
  using Attendees = std::shared_ptr<const std::vector<ZelCore::Participant>>;

  Platform::UUID id = Platform::UUID::zero();
  std::string title;
  Platform::Date start;
  Platform::Date end;  // exclusive
  ZelCore::Color color;
  std::optional<std::string> location;
  std::optional<std::string> notes;
  bool isTask = false;
  std::optional<std::string> taskId;  // when isTask
  bool isDone = false;
  std::optional<ZelCore::ResponseStatus> selfStatus;  // the user's own answer, when invited
  bool isFocusTime = false;
  bool isOutOfOffice = false;
  bool isBirthday = false;
  bool isInteractive = true;  // false for another person's busy time
  Attendees attendees;        // null is the empty list
  std::optional<std::string> calendarName;

  // The attendees in the provider's order (an empty list for null).
  const std::vector<ZelCore::Participant>& attendeeList() const;
  static Attendees makeAttendees(std::vector<ZelCore::Participant> participants);

  // The record of a timed event: its texts, bounds and type, its colour read by the platform reader
  // (system blue when unreadable), the answer of its first attendee that is the user.
  static CalendarEvent fromEvent(Platform::UUID id, const ZelCore::Event& event, std::optional<std::string> calendarName);

  // The record id of a task: the UUID its id spells, else the process's seeded hash of "task" and the
  // id in bytes 0 to 7 (most significant first) and zeros in bytes 8 to 15. Stable within one run.
  static Platform::UUID taskUUID(std::string_view taskId);
  // A UUID of a 64-bit hash, laid out as taskUUID lays it out.
  static Platform::UUID uuidOfHash(std::uint64_t hash);
  // The last key of the layouts' orders, for records alike in all the others: the ids where they
  // are the same in every run, then the tasks named by the per-run hash (a task id that is no UUID),
  // by their task ids, so such tasks do not trade places from one launch to the next.
  static bool idPrecedes(const CalendarEvent& a, const CalendarEvent& b);

  // Every field; the attendees by content.
  bool operator==(const CalendarEvent& other) const;
};

}  // namespace Vorna
