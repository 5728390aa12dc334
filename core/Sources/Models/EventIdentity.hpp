#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/Sources/Models/CalendarSource.hpp"
#include "platform/Base/Date.hpp"

namespace Platform {
template <class T>
class IdentifiedArray;
}

namespace ZelCore {

struct Event;

// Which occurrence an event is, whatever key (`id`) a provider gave it: the provider, the
// provider's event identifier and the start. An all-day event counts by the start of its UTC day,
// so the same day fetched again with another time of day (or from another time zone) is the same
// occurrence.
struct EventIdentity {
  CalendarSource source;
  std::string eventID;
  Platform::Date startDate;

  explicit EventIdentity(const Event& event);
  EventIdentity(CalendarSource provider, std::string providerEventID, Platform::Date start)
      : source(std::move(provider)), eventID(std::move(providerEventID)), startDate(start) {}

  bool operator==(const EventIdentity&) const = default;
};

// The event's identity.
EventIdentity identity(const Event& event);
// Whether two events are the same occurrence.
bool sameOccurrence(const Event& a, const Event& b);

// A new list holding the first event of each occurrence, in input order.
std::vector<Event> uniqueByIdentity(const std::vector<Event>& events);

// Removes repeated ids, then repeated occurrences; of each, the event nearest the end stays. The
// others keep their order. Returns whether anything was removed.
bool removeDuplicateEvents(std::vector<Event>& events);

// Merges fetched events into a stored list: an incoming event replaces the stored value of its
// occurrence (keeping the stored id), else the stored value with its id, else it is appended.
// Nothing is deleted except duplicates. Returns whether the list changed.
bool mergeByIdentity(std::vector<Event>& stored, const std::vector<Event>& incoming);
// mergeByIdentity, moving the incoming events into the list rather than copying them (for a large
// list its caller is done with).
bool mergeMovingByIdentity(std::vector<Event>& stored, std::vector<Event> incoming);
// The same into an identified array, writing only the records that change, so the array keeps
// sharing the rest of its storage with earlier copies.
bool mergeByIdentity(Platform::IdentifiedArray<Event>& stored, const std::vector<Event>& incoming);

}  // namespace ZelCore

template <>
struct std::hash<ZelCore::EventIdentity> {
  std::size_t operator()(const ZelCore::EventIdentity& identity) const noexcept;
};

namespace ZelCore {

// uniqueByIdentity in place, without copying an event: every event whose occurrence an earlier one
// has goes.
void keepFirstOfEachOccurrence(std::vector<Event>& events);

}  // namespace ZelCore
