/*
 * Picks the timed records around the visible days and decides whether the canvas has to be given
 * them. `compute` turns the day range into dates, filters the snapshot's records by a wider
 * buffer, then asks `needsCanvasUpdate` to compare them with what is drawn. An empty result means
 * "leave the canvas alone", whatever the cause, and `cancelled` is polled before and after the
 * filter.
 */
#include "app/Sources/Planner/MacPlanner/WeekViewController/WeekCanvasWindow.hpp"

#include <set>
#include <unordered_map>

namespace Vorna {

std::optional<WeekCanvasWindow::Result> WeekCanvasWindow::compute(const VisibleCanvasSnapshot& snapshot,
                                                                  const std::function<bool()>& cancelled) {
  using Component = Platform::Calendar::Component;
  const auto& calendar = snapshot.calendar;
  const auto start = calendar.dateByAdding(Component::day, static_cast<int>(snapshot.dayRange.first), snapshot.baseDate);
  // The end is exclusive: columns 10 to 16 give baseDate + 10 and baseDate + 17 days.
  const auto end = calendar.dateByAdding(Component::day, static_cast<int>(snapshot.dayRange.last + 1), snapshot.baseDate);
  if (!start || !end) return std::nullopt;
  if (cancelled && cancelled()) return std::nullopt;
  // Without an earlier range the days count as moved, so a first run yields a result even when
  // both lists are empty.
  const bool rangeChanged = !snapshot.lastVisibleStartDate || !snapshot.lastVisibleEndDate ||
                            !calendar.isDateInSameDayAs(*snapshot.lastVisibleStartDate, *start) ||
                            !calendar.isDateInSameDayAs(*snapshot.lastVisibleEndDate, *end);
  const auto bufferStart = calendar.dateByAdding(Component::day, -bufferDays, *start);
  const auto bufferEnd = calendar.dateByAdding(Component::day, bufferDays, *end);
  if (!bufferStart || !bufferEnd) return std::nullopt;
  std::vector<CalendarEvent> candidates;
  if (snapshot.timedEvents) {
    for (const auto& event : *snapshot.timedEvents) {
      // Strict overlap: a long event that spans the buffer is kept, one that ends exactly at its
      // start is not.
      if (event.end > *bufferStart && event.start < *bufferEnd) candidates.push_back(event);
    }
  }
  if (cancelled && cancelled()) return std::nullopt;
  if (!needsCanvasUpdate(snapshot.currentCanvasEvents, candidates, rangeChanged)) return std::nullopt;
  return Result{*start, *end, std::move(candidates)};
}

bool WeekCanvasWindow::needsCanvasUpdate(const std::vector<CalendarEvent>& current,
                                         const std::vector<CalendarEvent>& candidates, bool rangeChanged) {
  if (current.size() != candidates.size()) return true;
  std::unordered_map<Platform::UUID, const CalendarEvent*> byId;
  byId.reserve(current.size());
  for (const auto& event : current) byId.emplace(event.id, &event);
  std::set<Platform::UUID> candidateIds;
  for (const auto& event : candidates) candidateIds.insert(event.id);
  // Equal lengths can hide repeated ids, so distinct ids are counted too: A, A, B against A, B, C
  // differs here. With equal counts, finding each candidate below proves the id sets equal.
  if (candidateIds.size() != byId.size()) return true;
  for (const auto& candidate : candidates) {
    const auto found = byId.find(candidate.id);
    if (found == byId.end()) return true;
    const CalendarEvent& drawn = *found->second;
    if (drawn.start != candidate.start || drawn.end != candidate.end || drawn.title != candidate.title ||
        drawn.location != candidate.location || drawn.color != candidate.color || drawn.isDone != candidate.isDone) {
      return true;
    }
  }
  return rangeChanged;
}

}  // namespace Vorna
