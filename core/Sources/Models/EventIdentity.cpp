#include "core/Sources/Models/EventIdentity.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/Sources/Models/Event.hpp"

namespace ZelCore {

namespace {

// The start of the UTC day holding `date`. The reference date (2001-01-01 00:00 UTC) is itself a
// UTC midnight and UTC days have no leap seconds here, so whole days can be counted off directly.
Platform::Date startOfUTCDay(Platform::Date date) {
  constexpr double secondsPerDay = 86400.0;
  const double seconds = date.timeIntervalSinceReferenceDate();
  if (!std::isfinite(seconds)) return date;
  return Platform::Date(std::floor(seconds / secondsPerDay) * secondsPerDay);
}

// Removes the given positions so the rest keep their order, in one pass over the list.
void removePositions(std::vector<Event>& events, const std::vector<std::size_t>& positions) {
  if (positions.empty()) return;
  std::vector<bool> drop(events.size(), false);
  for (const std::size_t position : positions) drop[position] = true;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (drop[i]) continue;
    if (kept != i) events[kept] = std::move(events[i]);
    ++kept;
  }
  events.erase(events.begin() + static_cast<std::ptrdiff_t>(kept), events.end());
}

}  // namespace

EventIdentity::EventIdentity(const Event& event)
    : source(event.source),
      eventID(event.eventID),
      startDate(event.isAllDay ? startOfUTCDay(event.startDate) : event.startDate) {}

EventIdentity identity(const Event& event) { return EventIdentity(event); }

bool sameOccurrence(const Event& a, const Event& b) { return identity(a) == identity(b); }

std::vector<Event> uniqueByIdentity(const std::vector<Event>& events) {
  std::unordered_set<EventIdentity> seen;
  seen.reserve(events.size());
  std::vector<Event> result;
  for (const Event& event : events) {
    if (seen.insert(identity(event)).second) result.push_back(event);
  }
  return result;
}

void keepFirstOfEachOccurrence(std::vector<Event>& events) {
  // The occurrences are told apart by the events' own fields, not by copies of them: the list is
  // only compacted once every event has been looked at.
  struct Key {
    const Event* event;
    Platform::Date start;
    bool operator==(const Key& other) const {
      return start == other.start && event->eventID == other.event->eventID && event->source == other.event->source;
    }
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept {
      const std::size_t text = std::hash<std::string_view>()(key.event->eventID);
      return text ^ (std::hash<double>()(key.start.timeIntervalSinceReferenceDate()) * 31U) ^
             (key.event->source.isGoogle() ? 0x9e3779b9U : 0U);
    }
  };
  std::unordered_set<Key, KeyHash> seen;
  seen.reserve(events.size());
  std::vector<std::size_t> repeated;
  for (std::size_t index = 0; index < events.size(); ++index) {
    const Event& event = events[index];
    if (!seen.insert(Key{&event, event.isAllDay ? startOfUTCDay(event.startDate) : event.startDate}).second) {
      repeated.push_back(index);
    }
  }
  seen.clear();
  removePositions(events, repeated);
}

bool removeDuplicateEvents(std::vector<Event>& events) {
  bool removed = false;
  {
    std::unordered_set<std::string> ids;
    ids.reserve(events.size());
    std::vector<std::size_t> positions;
    for (std::size_t i = events.size(); i-- > 0;) {
      if (!ids.insert(events[i].id).second) positions.push_back(i);
    }
    removed = removed || !positions.empty();
    removePositions(events, positions);
  }
  {
    std::unordered_set<EventIdentity> identities;
    identities.reserve(events.size());
    std::vector<std::size_t> positions;
    for (std::size_t i = events.size(); i-- > 0;) {
      if (!identities.insert(identity(events[i])).second) positions.push_back(i);
    }
    removed = removed || !positions.empty();
    removePositions(events, positions);
  }
  return removed;
}

bool mergeByIdentity(std::vector<Event>& stored, const std::vector<Event>& incoming) {
  bool changed = removeDuplicateEvents(stored);

  std::unordered_map<EventIdentity, std::size_t> byIdentity;
  std::unordered_map<std::string, std::size_t> byID;
  byIdentity.reserve(stored.size() + incoming.size());
  byID.reserve(stored.size() + incoming.size());
  for (std::size_t i = 0; i < stored.size(); ++i) {
    byIdentity.emplace(identity(stored[i]), i);
    byID.emplace(stored[i].id, i);
  }

  for (const Event& event : incoming) {
    const EventIdentity key = identity(event);
    if (const auto found = byIdentity.find(key); found != byIdentity.end()) {
      // The same occurrence under another key: take the new values, keep the key the list knows.
      Event updated = event;
      updated.id = stored[found->second].id;
      if (updated != stored[found->second]) {
        stored[found->second] = std::move(updated);
        changed = true;
      }
      continue;
    }
    if (const auto found = byID.find(event.id); found != byID.end()) {
      const std::size_t position = found->second;
      const EventIdentity old = identity(stored[position]);
      if (event != stored[position]) {
        stored[position] = event;
        changed = true;
      }
      if (const auto oldEntry = byIdentity.find(old);
          oldEntry != byIdentity.end() && oldEntry->second == position) {
        byIdentity.erase(oldEntry);
      }
      byIdentity[key] = position;
      continue;
    }
    stored.push_back(event);
    byIdentity.emplace(key, stored.size() - 1);
    byID.emplace(event.id, stored.size() - 1);
    changed = true;
  }

  if (removeDuplicateEvents(stored)) changed = true;
  return changed;
}

}  // namespace ZelCore

std::size_t std::hash<ZelCore::EventIdentity>::operator()(const ZelCore::EventIdentity& identity) const noexcept {
  std::size_t seed = std::hash<ZelCore::CalendarSource>{}(identity.source);
  const auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
  mix(std::hash<std::string>{}(identity.eventID));
  mix(std::hash<Platform::Date>{}(identity.startDate));
  return seed;
}
