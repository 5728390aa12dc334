#include "core/Sources/Models/StoreEventConversion.hpp"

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
#include "core/Sources/Models/StoreEventConverter.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "platform/Base/UUID.hpp"
#include "platform/CalendarStore/StoreEvent.hpp"
#include "platform/Log/Logger.hpp"

namespace ZelCore {

namespace {

// Whole seconds since 1970, truncated toward zero. Saved store events never come near the ends of
// the 64-bit range; out-of-range values are clamped there and NaN counts as 0.
std::int64_t wholeUnixSeconds(Platform::Date date) {
  const double seconds = std::trunc(date.timeIntervalSince1970());
  constexpr double limit = 9.2e18;  // just inside ±2^63
  if (std::isnan(seconds)) return 0;
  if (seconds >= limit) return std::numeric_limits<std::int64_t>::max();
  if (seconds <= -limit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(seconds);
}

// "#RRGGBB", the form calendar colours take on events. n / 255 × 255 truncates back to n for every
// 8-bit channel, so the text names the stored channels exactly.
std::string hexWithNumberSign(const Platform::StoreColor& color) {
  const double components[] = {color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0};
  return Color::drawingHexString(components);
}

}  // namespace

namespace StoreEventConversion {

std::string eventID(const Platform::StoreEvent& event) {
  if (!event.eventIdentifier().empty()) return event.eventIdentifier();
  if (!event.calendarItemIdentifier().empty()) return "apple-item:" + event.calendarItemIdentifier();
  // An event the store cannot name: build a key from what it shows. The title is part of it (event
  // caches already hold keys of this form), so renaming such an event makes it a new event to the
  // program; the store names every event it saved, so only foreign, unsaved items end up here.
  const std::string calendar = event.calendar ? event.calendar->calendarIdentifier : "unknown-calendar";
  return fmt::format("apple-fallback:{}|{}|{}|{}|{}", calendar, event.title, wholeUnixSeconds(event.startDate),
                     wholeUnixSeconds(event.endDate), event.isAllDay ? "1" : "0");
}

std::string occurrenceKey(const Platform::StoreEvent& event) {
  std::string key;
  writeOccurrenceKey(event, key);
  return key;
}

void writeOccurrenceKey(const Platform::StoreEvent& event, std::string& key) {
  // "<prefix>:<identifier>:<start>", put together in place: every fetched occurrence makes one.
  const auto write = [&key, start = wholeUnixSeconds(event.startDate)](std::string_view prefix,
                                                                       std::string_view identifier) {
    std::array<char, 24> digits;
    const char* const written = std::to_chars(digits.data(), digits.data() + digits.size(), start).ptr;
    const auto digitCount = static_cast<std::size_t>(written - digits.data());
    key.resize(prefix.size() + identifier.size() + 2 + digitCount);
    char* at = std::copy(prefix.begin(), prefix.end(), key.data());
    *at++ = ':';
    at = std::copy(identifier.begin(), identifier.end(), at);
    *at++ = ':';
    std::copy(static_cast<const char*>(digits.data()), written, at);
  };
  if (!event.eventIdentifier().empty()) return write("apple", event.eventIdentifier());
  if (!event.calendarItemIdentifier().empty()) return write("apple-item", event.calendarItemIdentifier());
  key = eventID(event);
}

std::string untilClause(Platform::Date date) { return ";UNTIL=" + RRuleText::formatUTCDate(date); }

std::string byDayClause(const Platform::StoreRecurrenceRule& rule) {
  constexpr std::array<std::string_view, 7> codes = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
  std::vector<std::string> items;
  for (const auto& day : rule.daysOfTheWeek) {
    if (day.dayOfTheWeek < 1 || day.dayOfTheWeek > 7) continue;
    const std::string_view code = codes[static_cast<std::size_t>(day.dayOfTheWeek - 1)];
    // "The second Tuesday" keeps its number; without it a monthly rule would fall on every Tuesday.
    items.push_back(day.weekNumber != 0 ? fmt::format("{}{}", day.weekNumber, code) : std::string(code));
  }
  if (items.empty()) return {};
  std::string clause = fmt::format(";BYDAY={}", fmt::join(items, ","));
  // "BYDAY=TU;BYSETPOS=2" is also the second Tuesday; dropping the position would change the days.
  if (!rule.setPositions.empty()) clause += fmt::format(";BYSETPOS={}", fmt::join(rule.setPositions, ","));
  return clause;
}

std::string rruleText(const Platform::StoreRecurrenceRule& rule) {
  std::string line = "RRULE:";
  switch (rule.frequency) {
    case Platform::RecurrenceFrequency::weekly:
      line += "FREQ=WEEKLY";
      break;
    case Platform::RecurrenceFrequency::monthly:
      line += "FREQ=MONTHLY";
      break;
    case Platform::RecurrenceFrequency::yearly:
      line += "FREQ=YEARLY";
      break;
    default:
      line += "FREQ=DAILY";
      break;
  }
  if (rule.interval >= 2) line += fmt::format(";INTERVAL={}", rule.interval);
  if (rule.recurrenceEnd) {
    if (rule.recurrenceEnd->endDate) {
      line += untilClause(*rule.recurrenceEnd->endDate);
    } else {
      line += fmt::format(";COUNT={}", rule.recurrenceEnd->occurrenceCount);
    }
  }
  line += byDayClause(rule);
  return line;
}

}  // namespace StoreEventConversion

Event Event::fromEventKit(const Platform::StoreEvent& event, std::optional<std::string> id) {
  return StoreEventConverter().convert(event, std::move(id));
}

void StoreEventConverter::beginQuery() {
  colours_.clear();
  lastCalendar_ = nullptr;
  lastColour_ = nullptr;
}

void StoreEventConverter::recycle(Event& event) {
  // Field by field, as a new event has them (a new event assigned over would cost as much as the
  // conversion): every field of Event belongs here. Texts and lists are cleared, keeping storage.
  event.autoDeclineMode.reset();
  event.attendees.clear();
  event.calendarID.clear();
  event.color.clear();
  event.creator = SharedParticipant();
  event.endDate = Platform::Date();
  event.id.clear();
  event.eventID.clear();
  event.isAllDay = false;
  event.location.reset();
  event.notes.clear();
  event.organizer = SharedParticipant();
  event.position = 0;
  event.tags.clear();
  event.guestsCanModify.reset();
  event.isLocked.reset();
  event.recurrence = RecurrenceLines();
  event.recurringEventId.reset();
  event.originalStartTime.reset();
  event.source = CalendarSource();
  event.startDate = Platform::Date();
  event.status = EventStatus::confirmed;
  event.title.clear();
  event.type = EventType::defaultEvent;
  event.url.reset();
}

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
  result.id = id ? std::move(*id) : Platform::UUID().uuidString();
}

void StoreEventConverter::fill(const Platform::StoreEvent& event, Event& result) {
  static const Platform::Logger logger("Calendar");

  for (const auto& attendee : event.attendees()) result.attendees.push_back(Participant::fromEventKit(attendee));
  if (event.calendar) {
    result.calendarID = event.calendar->calendarIdentifier;
    const void* calendar = &*event.calendar;
    if (calendar != lastCalendar_) {
      auto colour = colours_.find(calendar);
      if (colour == colours_.end()) colour = colours_.emplace(calendar, hexWithNumberSign(event.calendar->color)).first;
      lastCalendar_ = calendar;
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
    if (address != lastOrganizerAddress_ || lastOrganizer_->source != *organizer) {
      auto known = organizers_.find(address);
      if (known == organizers_.end() || known->second.source != *organizer) {
        // As many as the rule lists: one per series of a heavy user's calendars.
        constexpr std::size_t mostKept = 8192;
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
        lines = ruleLines_.emplace(rules, RuleLines{event.recurrenceRules, RecurrenceLines(std::move(made))}).first;
      }
      lastRules_ = rules;
      lastLines_ = &lines->second.lines;
    }
    result.recurrence = *lastLines_;
  }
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
