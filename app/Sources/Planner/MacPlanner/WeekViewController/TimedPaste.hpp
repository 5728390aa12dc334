#pragma once

// Paste of copied timed items onto the selected day: the whole-day offset that takes the earliest
// copied item's day to the selected day, and the copies themselves. Pure; the controller hands the
// event copies to the calendar manager as drafts and adds the task copies to the task store.

#include <functional>
#include <vector>

#include "app/Sources/Planner/MacPlanner/WeekViewController/TimedClipboardPayload.hpp"
#include "core/Sources/Models/Event.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Base/UUID.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

struct TimedPaste {
  using NewID = std::function<Platform::UUID()>;

  // Days from the earliest start day of the named events and dated tasks to the selected day (days
  // taken in `calendar` set to `timeZone`, counted in `calendar`); 0 without such an item.
  static int dayOffset(const TimedClipboardPayload& payload, const Platform::IdentifiedArray<ZelCore::Event>& events,
                       const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks, Platform::Date selectedDate,
                       const Platform::Calendar& calendar, const Platform::TimeZone& timeZone);

  // Copies of the named events in the collection's order, moved by the offset in calendar days
  // (wall-clock times kept). A copy is a new event: fresh `id` and `eventID`, and no series
  // (recurrence, recurringEventId and originalStartTime dropped). An event whose dates cannot be
  // moved is skipped.
  static std::vector<ZelCore::Event> eventCopies(const TimedClipboardPayload& payload,
                                                 const Platform::IdentifiedArray<ZelCore::Event>& events, int offset,
                                                 const Platform::Calendar& calendar, const NewID& newID);

  // Copies of the named tasks in the collection's order: dates moved by the offset, new id, created
  // now, open, without completion, deletion, update time, alarm, repeat rule or attachments.
  static std::vector<ZelCore::TaskDo> taskCopies(const TimedClipboardPayload& payload,
                                                 const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks, int offset,
                                                 const Platform::Calendar& calendar, Platform::Date now, const NewID& newID);
};

}  // namespace Vorna
