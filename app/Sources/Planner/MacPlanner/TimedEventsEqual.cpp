#include "app/Sources/Planner/MacPlanner/TimedEventsEqual.hpp"

#include <algorithm>
#include <unordered_map>

namespace Vorna {

bool timedEventsEqual(std::span<const CalendarEvent> a, std::span<const CalendarEvent> b) {
  if (a.size() != b.size()) return false;
  // The same items in the same order, the common case of a re-sent list, needs no map.
  if (std::equal(a.begin(), a.end(), b.begin(), b.end())) return true;
  std::unordered_map<Platform::UUID, const CalendarEvent*> byId;
  byId.reserve(a.size());
  for (const CalendarEvent& e : a) byId.emplace(e.id, &e);
  if (byId.size() != a.size()) return false;  // duplicate ids: never taken for the same list
  // Same count and every id of b found once: the id sets are equal.
  std::unordered_map<Platform::UUID, bool> seen;
  seen.reserve(b.size());
  for (const CalendarEvent& e : b) {
    const auto it = byId.find(e.id);
    if (it == byId.end() || !seen.emplace(e.id, true).second) return false;
  }
  return std::all_of(b.begin(), b.end(), [&](const CalendarEvent& e) { return *byId.at(e.id) == e; });
}

}  // namespace Vorna
