#pragma once

#include <set>
#include <vector>

#include "app/Sources/Planner/MacPlanner/AllDayEvent.hpp"
#include "app/Sources/Planner/MacPlanner/CalendarEvent.hpp"
#include "platform/Base/DateInterval.hpp"
#include "platform/Base/UUID.hpp"

namespace Vorna {

// A container of the grid's records. Queries return the records that overlap the interval
// (max of the starts < min of the ends, so a zero-length record is never found), in stored order.
class CalendarEventStore {
 public:
  virtual ~CalendarEventStore() = default;
  virtual std::vector<CalendarEvent> timedEvents(const Platform::DateInterval& interval) const = 0;
  virtual std::vector<AllDayEvent> allDayEvents(const Platform::DateInterval& interval) const = 0;
  // Appends, even when a record of that id is already held.
  virtual void addTimed(CalendarEvent event) = 0;
  virtual void addAllDay(AllDayEvent event) = 0;
  // Removes every record whose id is in the set; the others keep their order.
  virtual void removeTimed(const std::set<Platform::UUID>& ids) = 0;
  virtual void removeAllDay(const std::set<Platform::UUID>& ids) = 0;
};

}  // namespace Vorna
