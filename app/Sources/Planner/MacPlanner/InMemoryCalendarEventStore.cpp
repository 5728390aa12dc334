/*
 * Answers queries and removals by scanning the whole timed or all-day list, with one pair of
 * templates for both record types, and returns query results as copies in insertion order.
 */
#include "app/Sources/Planner/MacPlanner/InMemoryCalendarEventStore.hpp"

#include <algorithm>

namespace Vorna {

namespace {

template <class Record>
std::vector<Record> overlapping(const std::vector<Record>& records, const Platform::DateInterval& interval) {
  std::vector<Record> out;
  const Platform::Date end = interval.end();
  for (const Record& record : records) {
    // Both ranges are half-open: an event from 9 to 10 misses an interval from 10 to 11, since 10
    // < 10 fails. A zero-length event or interval matches nothing.
    if (std::max(interval.start, record.start) < std::min(end, record.end)) out.push_back(record);
  }
  return out;
}

template <class Record>
void removeIds(std::vector<Record>& records, const std::set<Platform::UUID>& ids) {
  if (ids.empty()) return;
  std::erase_if(records, [&](const Record& record) { return ids.contains(record.id); });
}

}  // namespace

std::vector<CalendarEvent> InMemoryCalendarEventStore::timedEvents(const Platform::DateInterval& interval) const {
  return overlapping(timed_, interval);
}

std::vector<AllDayEvent> InMemoryCalendarEventStore::allDayEvents(const Platform::DateInterval& interval) const {
  return overlapping(allDay_, interval);
}

void InMemoryCalendarEventStore::removeTimed(const std::set<Platform::UUID>& ids) { removeIds(timed_, ids); }

void InMemoryCalendarEventStore::removeAllDay(const std::set<Platform::UUID>& ids) { removeIds(allDay_, ids); }

}  // namespace Vorna
