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

}  // namespace ZelCore
