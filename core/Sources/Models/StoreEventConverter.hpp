#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Sources/Models/Event.hpp"
#include "platform/CalendarStore/StoreParticipant.hpp"
#include "platform/CalendarStore/StoreRecurrenceRules.hpp"

namespace Platform {
class StoreEvent;
}

namespace ZelCore {

// Converts the events of store queries. The occurrences of a series share their repeat rules and
// their calendar with each other (the store hands them out shared), so the rule lines are worked
// out once per series and the calendar colour once per calendar and query rather than once per
// occurrence, and their organizer becomes one participant they share. Each result equals
// Event::fromEventKit of the same store event.
//
// One converter may serve query after query (call `beginQuery` before each): the store keeps a
// series' rules while its file is unchanged, so a week refetched finds its series' lines already
// made. The converter holds the rule lists it has seen, so a list's address names that list only
// for as long as the entry is kept; a changed series brings a new list, and the entries are
// dropped together once there are many.
class StoreEventConverter {
 public:
  // Forgets the calendars of the last query, whose values may be gone (the rule lines stay). The
  // store events converted until the next call must outlive it.
  void beginQuery();

  Event convert(const Platform::StoreEvent& event, std::optional<std::string> id = std::nullopt);
  // The same into a new (default) event, such as a list's new last element, so a long list is
  // filled without moving each event into it.
  void convert(const Platform::StoreEvent& event, std::optional<std::string> id, Event& result);
  // The same with the occurrence's key (StoreEventConversion::occurrenceKey) as the id, written
  // straight into a new event: a query of years makes one per occurrence.
  void convertOccurrence(const Platform::StoreEvent& event, Event& result);

 private:
  // Every field but `id`.
  void fill(const Platform::StoreEvent& event, Event& result);

  struct RuleLines {
    Platform::StoreRecurrenceRules rules;  // keeps the list, and so its address, alive
    RecurrenceLines lines;  // shared by every event converted from the series
  };
  std::unordered_map<const void*, RuleLines> ruleLines_;
  std::unordered_map<const void*, std::string> colours_;
  // The entries of the last event's rules and calendar: a query hands out the occurrences of a
  // series one after the other, so most events find theirs without a look-up.
  const void* lastRules_ = nullptr;
  const RecurrenceLines* lastLines_ = nullptr;
  const void* lastCalendar_ = nullptr;
  const std::string* lastColour_ = nullptr;

  // The organizers met, by the address of the store's value: the occurrences of a series hold one
  // store organizer, so they share one participant. The store value is kept too, as a later
  // organizer may live where a freed one did; an entry whose value differs is made anew.
  struct Organizer {
    Platform::StoreParticipant source;
    SharedParticipant participant;
  };
  std::unordered_map<const void*, Organizer> organizers_;
  const void* lastOrganizerAddress_ = nullptr;
  const Organizer* lastOrganizer_ = nullptr;
};

}  // namespace ZelCore
