/*
 * Keeps timed and all-day events in two independent vectors: adds append without checking ids,
 * queries copy out what overlaps an interval, and removals by id touch only the list they are
 * named for.
 */
#pragma once

#include <set>
#include <vector>

#include "app/Sources/Planner/MacPlanner/CalendarEventStore.hpp"
#include "platform/Base/Calendar.hpp"

namespace Vorna {

// The store in memory, owned by one thread: two unsorted lists in insertion order, duplicates kept.
class InMemoryCalendarEventStore final : public CalendarEventStore {
 public:
  InMemoryCalendarEventStore(std::vector<CalendarEvent> timed, std::vector<AllDayEvent> allDay, Platform::Calendar calendar)
      : timed_(std::move(timed)), allDay_(std::move(allDay)), calendar_(std::move(calendar)) {}

  std::vector<CalendarEvent> timedEvents(const Platform::DateInterval& interval) const override;
  std::vector<AllDayEvent> allDayEvents(const Platform::DateInterval& interval) const override;
  void addTimed(CalendarEvent event) override { timed_.push_back(std::move(event)); }
  void addAllDay(AllDayEvent event) override { allDay_.push_back(std::move(event)); }
  void removeTimed(const std::set<Platform::UUID>& ids) override;
  void removeAllDay(const std::set<Platform::UUID>& ids) override;

  // Gives the live list, not a snapshot: a later add or removal shows through the reference and
  // can invalidate iterators and element references taken from it.
  const std::vector<CalendarEvent>& timed() const { return timed_; }
  const std::vector<AllDayEvent>& allDay() const { return allDay_; }
  const Platform::Calendar& calendar() const { return calendar_; }  // kept as given, consulted by nothing

 private:
  std::vector<CalendarEvent> timed_;
  std::vector<AllDayEvent> allDay_;
  Platform::Calendar calendar_;
};

}  // namespace Vorna
