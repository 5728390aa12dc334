#pragma once

#include <string>

#include "platform/Base/Date.hpp"

namespace Platform {
class StoreEvent;
struct StoreRecurrenceRule;
}  // namespace Platform

// How values of the local calendar store become the program's event records. Event::fromEventKit
// and Participant::fromEventKit use these; they are public for the provider and for tests.
namespace ZelCore::StoreEventConversion {

// The provider-side identifier of a store event: its event identifier, else "apple-item:" + its item
// identifier, else "apple-fallback:calendar|title|start|end|allDay" (seconds since 1970, truncated).
std::string eventID(const Platform::StoreEvent& event);
// The key of one occurrence: "apple:" + event identifier + ":" + start, else "apple-item:" + item
// identifier + ":" + start, else the fallback id (which holds the start already).
std::string occurrenceKey(const Platform::StoreEvent& event);
// The same key written into `key`, whose storage is reused.
void writeOccurrenceKey(const Platform::StoreEvent& event, std::string& key);

// One RRULE line for a store rule: FREQ, INTERVAL (2 or more), UNTIL or COUNT, then BYDAY.
std::string rruleText(const Platform::StoreRecurrenceRule& rule);
// ";UNTIL=20240301T100000Z".
std::string untilClause(Platform::Date date);
// ";BYDAY=MO,FR" or ";BYDAY=2TU" (the week number is kept), followed by ";BYSETPOS=…" when the rule
// picks from its weekdays by set position; the empty text when the rule names no valid weekday.
std::string byDayClause(const Platform::StoreRecurrenceRule& rule);

}  // namespace ZelCore::StoreEventConversion
