#include "core/Sources/Models/EventIdentity.hpp"

#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/Sources/Models/Event.hpp"
#include "core/Sources/Utils/Hashing.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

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

// The identity of an event read in place: the tables below hold positions in a list and look the
// identifying fields up there, so building them copies no provider id or account e-mail. Hashes and
// equality are those of `EventIdentity`.
struct IdentityView {
  const CalendarSource* source;
  std::string_view eventID;
  Platform::Date start;
};

IdentityView viewOf(const Event& event) {
  return {&event.source, event.eventID, event.isAllDay ? startOfUTCDay(event.startDate) : event.startDate};
}

// The one hash of an identity, whether held (EventIdentity) or read in place.
std::size_t hashOf(const IdentityView& view) {
  std::size_t seed = std::hash<CalendarSource>{}(*view.source);
  hashCombine(seed, view.eventID);
  hashCombine(seed, view.start);
  return seed;
}

bool operator==(const IdentityView& a, const IdentityView& b) {
  return a.start == b.start && a.eventID == b.eventID && *a.source == *b.source;
}

// Which positions of a list hold which occurrence, each occurrence at one position: the one table
// behind every look-up by occurrence here. It holds positions and reads the identifying fields in
// the list (`List::at`), so filling it copies no provider id or account e-mail; a position leaves
// it before the event there takes another identity. Open addressing in one flat block, each slot
// with its hash so that most probes compare no text: a fetch of years puts a hundred thousand
// occurrences through it.
template <class List>
class OccurrenceTable {
 public:
  OccurrenceTable(const List& list, std::size_t expected) : list_(&list) {
    if (expected >= vacant) throw std::length_error("OccurrenceTable: too many events");
    std::size_t capacity = 16;
    while (capacity < expected * 2) capacity *= 2;
    slots_.resize(capacity);
  }

  // Adds the occurrence of the event at `position`; false, adding nothing, when another position
  // holds it.
  bool insert(std::size_t position) {
    const IdentityView view = viewOf(list_->at(position));
    const std::uint32_t hash = tagOf(view);
    std::size_t slot = home(hash);
    for (; slots_[slot].position != vacant; slot = next(slot)) {
      if (slots_[slot].hash == hash && viewOf(list_->at(slots_[slot].position)) == view) return false;
    }
    slots_[slot] = Slot{static_cast<std::uint32_t>(position), hash};
    if (++size_ * 2 > slots_.size()) grow();
    return true;
  }

  // The position holding the occurrence.
  std::optional<std::size_t> find(const IdentityView& view) const {
    const std::uint32_t hash = tagOf(view);
    for (std::size_t slot = home(hash); slots_[slot].position != vacant; slot = next(slot)) {
      if (slots_[slot].hash == hash && viewOf(list_->at(slots_[slot].position)) == view) return slots_[slot].position;
    }
    return std::nullopt;
  }

  // Takes `position` out, if it holds its event's occurrence; the slots after it move up, so that
  // no probe stops short.
  void erase(std::size_t position) {
    std::size_t hole = home(tagOf(viewOf(list_->at(position))));
    for (; slots_[hole].position != position; hole = next(hole)) {
      if (slots_[hole].position == vacant) return;
    }
    for (std::size_t slot = next(hole); slots_[slot].position != vacant; slot = next(slot)) {
      const std::size_t mask = slots_.size() - 1;
      // A slot moves into the hole unless its probe starts after the hole.
      if (((slot - home(slots_[slot].hash)) & mask) >= ((slot - hole) & mask)) {
        slots_[hole] = slots_[slot];
        hole = slot;
      }
    }
    slots_[hole] = Slot{};
    --size_;
  }

 private:
  // Slots of eight bytes, so a fetch of years keeps its table in few cache lines.
  static constexpr std::uint32_t vacant = std::numeric_limits<std::uint32_t>::max();
  struct Slot {
    std::uint32_t position = vacant;
    std::uint32_t hash = 0;
  };
  // The identity's hash folded to the slot's width: the low bits of a text's hash spread well, and
  // the fold keeps a difference of the date alone apart.
  static std::uint32_t tagOf(const IdentityView& view) {
    const std::size_t hash = hashOf(view);
    return static_cast<std::uint32_t>(hash ^ (hash >> 29) ^ (hash >> 32));
  }
  std::size_t home(std::uint32_t hash) const { return hash & (slots_.size() - 1); }
  std::size_t next(std::size_t slot) const { return (slot + 1) & (slots_.size() - 1); }
  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& s : old) {
      if (s.position == vacant) continue;
      std::size_t slot = home(s.hash);
      while (slots_[slot].position != vacant) slot = next(slot);
      slots_[slot] = s;
    }
  }

  const List* list_;
  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

template <class List>
struct ByIDHash {
  using is_transparent = void;
  const List* list;
  std::size_t operator()(std::size_t index) const { return std::hash<std::string_view>{}(list->at(index).id); }
  std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
};
template <class List>
struct ByIDEqual {
  using is_transparent = void;
  const List* list;
  std::string_view at(std::size_t index) const { return list->at(index).id; }
  bool operator()(std::size_t a, std::size_t b) const { return at(a) == at(b); }
  bool operator()(std::string_view a, std::size_t b) const { return a == at(b); }
  bool operator()(std::size_t a, std::string_view b) const { return at(a) == b; }
};
template <class List>
using IDPositions = std::unordered_set<std::size_t, ByIDHash<List>, ByIDEqual<List>>;

template <class List>
IDPositions<List> idPositions(const List& list, std::size_t capacity) {
  return IDPositions<List>(capacity, ByIDHash<List>{&list}, ByIDEqual<List>{&list});
}

// A list of events as the tables read it and a merge writes into it.
struct EventList {
  std::vector<Event>* events;
  std::size_t size() const { return events->size(); }
  const Event& at(std::size_t index) const { return (*events)[index]; }
  void replace(std::size_t index, Event event) { (*events)[index] = std::move(event); }
  void append(Event event) { events->push_back(std::move(event)); }
};

// An identified array as a merge sees it, before the merge writes into it: its records where they
// stand, with the merge's replacements and additions laid over them, so that only those are
// written into the array at the end (each a change of one record, sharing the rest).
class ArrayOverlay {
 public:
  explicit ArrayOverlay(const Platform::IdentifiedArray<Event>& array) {
    current_.reserve(array.size());
    for (const Event& event : array) current_.push_back(&event);
    original_ = current_.size();
  }
  std::size_t size() const { return current_.size(); }
  const Event& at(std::size_t index) const { return *current_[index]; }
  void replace(std::size_t index, Event event) {
    current_[index] = &held_.emplace_back(std::move(event));
    replaced_.push_back(index);
  }
  void append(Event event) { current_.push_back(&held_.emplace_back(std::move(event))); }

  void writeInto(Platform::IdentifiedArray<Event>& array) const {
    std::vector<bool> written(original_, false);
    for (auto index = replaced_.rbegin(); index != replaced_.rend(); ++index) {
      // An added record replaced again is added below with its last value; a record replaced
      // twice gets its last one.
      if (*index >= original_ || written[*index]) continue;
      written[*index] = true;
      array.mutableAt(*index) = *current_[*index];
    }
    for (std::size_t index = original_; index < current_.size(); ++index) array.append(*current_[index]);
  }

 private:
  std::vector<const Event*> current_;
  std::size_t original_ = 0;
  std::deque<Event> held_;  // stable addresses for the pointers in `current_`
  std::vector<std::size_t> replaced_;
};

// Whether two positions of the list hold one occurrence.
template <class List>
bool repeatsAnOccurrence(const List& list) {
  OccurrenceTable<List> seen(list, list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!seen.insert(i)) return true;
  }
  return false;
}

// The merge proper, on a list with no repeated id or occurrence: an incoming event replaces the
// value of its occurrence (keeping the listed id), else the value with its id, else it is added.
// A mutable `incoming` gives its events up to the list instead of copying them.
template <class List, class Incoming>
bool mergeIncoming(List& list, Incoming& incoming) {
  bool changed = false;
  // Both tables hold positions and read the identifying fields in the list, so a position leaves
  // `byIdentity` before the event at it takes another identity and comes back after.
  OccurrenceTable<List> byIdentity(list, list.size() + incoming.size());
  auto byID = idPositions(list, list.size() + incoming.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    byIdentity.insert(i);
    byID.insert(i);
  }

  for (auto& event : incoming) {
    if (const auto found = byIdentity.find(viewOf(event))) {
      // The same occurrence under another key: take the new values, keep the key the list knows.
      const std::size_t position = *found;
      Event updated = std::move(event);
      updated.id = list.at(position).id;
      if (updated != list.at(position)) {
        list.replace(position, std::move(updated));  // the same identity and id: the sets hold
        changed = true;
      }
      continue;
    }
    if (const auto found = byID.find(std::string_view(event.id)); found != byID.end()) {
      const std::size_t position = *found;
      // Whatever identity the position had leaves with it; the incoming event's is taken below.
      byIdentity.erase(position);
      if (event != list.at(position)) {
        list.replace(position, std::move(event));  // the same id: its entry in `byID` still holds
        changed = true;
      }
      byIdentity.insert(position);  // no entry holds this identity: the first branch takes any that does
      continue;
    }
    list.append(std::move(event));
    byIdentity.insert(list.size() - 1);
    byID.insert(list.size() - 1);
    changed = true;
  }
  return changed;
}

}  // namespace

EventIdentity::EventIdentity(const Event& event)
    : source(event.source),
      eventID(event.eventID),
      startDate(event.isAllDay ? startOfUTCDay(event.startDate) : event.startDate) {}

EventIdentity identity(const Event& event) { return EventIdentity(event); }

bool sameOccurrence(const Event& a, const Event& b) { return identity(a) == identity(b); }

std::vector<Event> uniqueByIdentity(const std::vector<Event>& events) {
  std::vector<Event> result = events;
  keepFirstOfEachOccurrence(result);
  return result;
}

void keepFirstOfEachOccurrence(std::vector<Event>& events) {
  if (events.size() < 2) return;
  const EventList list{&events};
  OccurrenceTable<EventList> seen(list, events.size());
  std::vector<std::size_t> repeated;
  for (std::size_t index = 0; index < events.size(); ++index) {
    if (!seen.insert(index)) repeated.push_back(index);
  }
  removePositions(events, repeated);
}

bool removeDuplicateEvents(std::vector<Event>& events) {
  const EventList list{&events};
  bool removed = false;
  {
    auto ids = idPositions(list, events.size());
    std::vector<std::size_t> positions;
    for (std::size_t i = events.size(); i-- > 0;) {
      if (!ids.insert(i).second) positions.push_back(i);
    }
    ids.clear();
    removed = removed || !positions.empty();
    removePositions(events, positions);
  }
  {
    OccurrenceTable<EventList> identities(list, events.size());
    std::vector<std::size_t> positions;
    for (std::size_t i = events.size(); i-- > 0;) {
      if (!identities.insert(i)) positions.push_back(i);
    }
    removed = removed || !positions.empty();
    removePositions(events, positions);
  }
  return removed;
}

namespace {

template <class Incoming>
bool mergeIntoList(std::vector<Event>& stored, Incoming& incoming) {
  bool changed = removeDuplicateEvents(stored);
  EventList list{&stored};
  if (mergeIncoming(list, incoming)) changed = true;
  if (removeDuplicateEvents(stored)) changed = true;
  return changed;
}

}  // namespace

bool mergeByIdentity(std::vector<Event>& stored, const std::vector<Event>& incoming) {
  return mergeIntoList(stored, incoming);
}

bool mergeMovingByIdentity(std::vector<Event>& stored, std::vector<Event> incoming) {
  return mergeIntoList(stored, incoming);
}

bool mergeByIdentity(Platform::IdentifiedArray<Event>& stored, const std::vector<Event>& incoming) {
  // The ids of an array are distinct already. An occurrence held twice is rare: then, and should
  // the merge ever leave one, the list form decides and the array is made anew from its result.
  const auto throughList = [&stored, &incoming] {
    std::vector<Event> events = stored.elements();
    if (!mergeByIdentity(events, incoming)) return false;
    stored = Platform::IdentifiedArray<Event>(std::move(events));
    return true;
  };
  ArrayOverlay overlay(stored);
  if (repeatsAnOccurrence(overlay)) return throughList();
  if (!mergeIncoming(overlay, incoming)) return false;
  if (repeatsAnOccurrence(overlay)) return throughList();
  overlay.writeInto(stored);
  return true;
}

}  // namespace ZelCore

std::size_t std::hash<ZelCore::EventIdentity>::operator()(const ZelCore::EventIdentity& identity) const noexcept {
  return ZelCore::hashOf(ZelCore::IdentityView{&identity.source, identity.eventID, identity.startDate});
}
