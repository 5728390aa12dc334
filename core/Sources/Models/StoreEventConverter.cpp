/*
 * Turns store events into `Event` records, with one routine filling every field but the id and the
 * public calls differing only in the id they add. Three maps keyed by object address remember
 * colours, organizers and rule lines, and a "last" pointer beside each one skips the look-up while
 * neighbouring events share a value. Those pointers lead into map entries, so they have to be
 * renewed whenever their map is cleared. The calls change this state without a lock, so threads
 * cannot share a converter at the same time.
 */
#include "core/Sources/Models/StoreEventConverter.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "core/Sources/Models/Event.hpp"
#include "core/Sources/Models/RRuleText.hpp"
#include "core/Sources/Models/StoreEventConversion.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "platform/Base/UUID.hpp"
#include "platform/CalendarStore/StoreEvent.hpp"
#include "platform/Log/Logger.hpp"

namespace ZelCore {

namespace {

// "#RRGGBB", the form calendar colours take on events. n / 255 × 255 truncates back to n for every
// 8-bit channel, so the text names the stored channels exactly.
std::string hexWithNumberSign(const Platform::StoreColor& color) {
  const double components[] = {color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0};
  return Color::drawingHexString(components);
}

}  // namespace

// The colour pointer leads into the map being emptied, so both are dropped together. Colours are
// keyed by address alone, and a new calendar at a reused address would otherwise get the old
// colour. Organizers need no reset, as their stored value is compared on each use.
void StoreEventConverter::beginQuery() {
  colours_.clear();
  lastCalendar_ = nullptr;
  lastColour_ = nullptr;
}

// An event with identifier "AB1" starting at 1709287200 gets the id "apple:AB1:1709287200", so
// converting the same occurrence again gives the same id.
void StoreEventConverter::convertOccurrence(const Platform::StoreEvent& event, Event& result) {
  fill(event, result);
  StoreEventConversion::writeOccurrenceKey(event, result.id);
}

Event StoreEventConverter::convert(const Platform::StoreEvent& event, std::optional<std::string> id) {
  Event result;
  convert(event, std::move(id), result);
  return result;
}

void StoreEventConverter::convert(const Platform::StoreEvent& event, std::optional<std::string> id, Event& result) {
  fill(event, result);
  // Without a given id each conversion makes a fresh UUID, so two conversions of one store event
  // differ in id.
  result.id = id ? std::move(*id) : Platform::UUID().uuidString();
}

void StoreEventConverter::fill(const Platform::StoreEvent& event, Event& result) {
  static const Platform::Logger logger("Calendar");

  // Attendees are appended, so a result that already held some would keep them; this is why
  // callers pass a new event.
  for (const auto& attendee : event.attendees()) result.attendees.push_back(Participant::fromEventKit(attendee));
  if (event.calendar) {
    result.calendarID = event.calendar->calendarIdentifier;
    const void* calendar = &*event.calendar;
    if (calendar != lastCalendar_) {
      auto colour = colours_.find(calendar);
      if (colour == colours_.end()) colour = colours_.emplace(calendar, hexWithNumberSign(event.calendar->color)).first;
      lastCalendar_ = calendar;
      // Pointers to elements of an unordered_map survive later insertions and rehashing, so this
      // one holds until the map is cleared.
      lastColour_ = &colour->second;
    }
    result.color = *lastColour_;
    result.type = event.calendar->type == Platform::CalendarType::birthday ? EventType::birthday
                                                                           : EventType::defaultEvent;
  } else {
    result.color = "#000000";
    result.type = EventType::defaultEvent;
    logger.notice("EventKit event was missing a calendar; default values were applied");
  }
  result.endDate = event.endDate;
  // Nearly every store event has an identifier, which is then copied without a text in between.
  if (!event.eventIdentifier().empty()) {
    result.eventID = event.eventIdentifier();
  } else {
    result.eventID = StoreEventConversion::eventID(event);
  }
  result.isAllDay = event.isAllDay;
  if (event.structuredLocation && !event.structuredLocation->title.empty()) {
    result.location = event.structuredLocation->title;
  }
  if (event.notes) {
    result.notes = *event.notes;
  } else {
    result.notes.clear();
  }
  if (const auto& organizer = event.organizer()) {
    const void* address = &*organizer;
    // On the first organizer the addresses differ, so the null `lastOrganizer_` is not read. The
    // value is compared even at an equal address, because the address may have been reused.
    if (address != lastOrganizerAddress_ || lastOrganizer_->source != *organizer) {
      auto known = organizers_.find(address);
      if (known == organizers_.end() || known->second.source != *organizer) {
        // As many as the rule lists: one per series of a heavy user's calendars.
        constexpr std::size_t mostKept = 8192;
        // Replacing a changed entry does not grow the map, so only a new address can trigger the
        // clearing. The last pointer is then stale until it is set again below.
        if (known == organizers_.end() && organizers_.size() >= mostKept) organizers_.clear();
        known = organizers_.insert_or_assign(address, Organizer{*organizer, Participant::fromEventKit(*organizer)}).first;
      }
      lastOrganizerAddress_ = address;
      lastOrganizer_ = &known->second;
    }
    result.organizer = lastOrganizer_->participant;
  }
  if (!event.recurrenceRules.empty()) {
    const void* rules = &event.recurrenceRules.list();
    if (rules != lastRules_) {
      auto lines = ruleLines_.find(rules);
      if (lines == ruleLines_.end()) {
        // Enough for the series of a heavy user's calendars; past it the lists of edited or
        // forgotten series would pile up.
        constexpr std::size_t mostKept = 8192;
        if (ruleLines_.size() >= mostKept) ruleLines_.clear();
        RecurrenceLines::value_type made;
        for (const auto& rule : event.recurrenceRules) made.push_back(StoreEventConversion::rruleText(rule));
        // The entry takes its own handle on the rules, which keeps another list from appearing at
        // this address while the entry exists.
        lines = ruleLines_.emplace(rules, RuleLines{event.recurrenceRules, RecurrenceLines(std::move(made))}).first;
      }
      lastRules_ = rules;
      lastLines_ = &lines->second.lines;
    }
    result.recurrence = *lastLines_;
  }
  // Without an event identifier the series id stays unset, but the original start is still
  // recorded.
  if (event.hasRecurrenceRules()) {
    if (!event.eventIdentifier().empty()) result.recurringEventId = event.eventIdentifier();
    // The occurrence's original start: a moved occurrence stays the same occurrence of its series.
    result.originalStartTime = event.occurrenceDate().value_or(event.startDate);
  }
  result.source = CalendarSource::appleCalendar();
  result.startDate = event.startDate;
  result.status = eventStatusFromEventKitStatus(static_cast<long long>(event.status()));
  result.title = event.title;
  result.url = event.url;
}

}  // namespace ZelCore
