/*
 * Checks recurrence lines and shortens a series so that it ends before a chosen occurrence. A cut
 * computes one UNTIL value, then rebuilds each rule line from its parts without the old end and
 * appends the new one. Lines that are not rules are copied in place. Both the check and the cut
 * reject a rule that is not well formed by throwing, so a caller never receives a partly cut list.
 */
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleRecurrenceLines.hpp"

#include <cctype>
#include <cmath>

#include <fmt/format.h>

#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarError.hpp"
#include "platform/Base/CivilDate.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/CalendarStore/RRuleCheck.hpp"

namespace Vorna {

namespace {

constexpr std::string_view rulePrefix = "RRULE:";
constexpr long long secondsPerDay = 86'400;

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t index = 0; index < a.size(); ++index) {
    // `std::toupper` is undefined for negative values, which a plain char holding a non-ASCII byte
    // may have; hence the casts.
    if (std::toupper(static_cast<unsigned char>(a[index])) != std::toupper(static_cast<unsigned char>(b[index]))) {
      return false;
    }
  }
  return true;
}

// Whether the part names the end of the rule ("COUNT=…", "UNTIL=…").
bool isEndPart(std::string_view part) {
  for (const std::string_view name : {std::string_view("COUNT="), std::string_view("UNTIL=")}) {
    if (part.size() >= name.size() && equalsIgnoringCase(part.substr(0, name.size()), name)) return true;
  }
  return false;
}

// The rule's parts between its semicolons, empty ones included.
std::vector<std::string_view> partsOf(std::string_view rule) {
  std::vector<std::string_view> parts;
  std::size_t begin = 0;
  // The index runs one past the end so that the last part is pushed too: "A;;B" gives "A", "" and
  // "B", and an empty rule gives one empty part.
  for (std::size_t index = 0; index <= rule.size(); ++index) {
    if (index == rule.size() || rule[index] == ';') {
      parts.push_back(rule.substr(begin, index - begin));
      begin = index + 1;
    }
  }
  return parts;
}

std::string dateText(const Platform::CivilDate& day) { return fmt::format("{:04}{:02}{:02}", day.year, day.month, day.day); }

}  // namespace

bool GoogleRecurrenceLines::isRuleLine(std::string_view line) {
  return line.size() >= rulePrefix.size() && equalsIgnoringCase(line.substr(0, rulePrefix.size()), rulePrefix);
}

void GoogleRecurrenceLines::check(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (isRuleLine(line) && !Platform::isWellFormedRRule(line)) {
      throw GoogleCalendarError(GoogleCalendarError::Case::invalidRecurrenceRule);
    }
  }
}

std::string GoogleRecurrenceLines::untilValue(Platform::Date occurrenceStart, bool allDaySeries) {
  if (allDaySeries) {
    const Platform::CivilDate day = EventUtils::allDayDate(occurrenceStart, Platform::TimeZone::current());
    // Going through day numbers carries the step back across months and years: an occurrence on 1
    // March 2024 gives 20240229.
    return dateText(Platform::civilFromDays(Platform::daysFromCivil(day.year, day.month, day.day) - 1));
  }
  // The floor comes before the subtraction, so a start at 10:00:00.5 gives 09:59:59.
  const long long last = static_cast<long long>(std::floor(occurrenceStart.timeIntervalSince1970())) - 1;
  long long days = last / secondsPerDay;
  long long seconds = last % secondsPerDay;
  // Division truncates toward zero, so an instant before 1970 leaves a negative remainder. With
  // `last` at -1, days 0 and seconds -1 become days -1 and seconds 86399, written as
  // 19691231T235959Z.
  if (seconds < 0) {
    seconds += secondsPerDay;
    --days;
  }
  return dateText(Platform::civilFromDays(days)) +
         fmt::format("T{:02}{:02}{:02}Z", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::vector<std::string> GoogleRecurrenceLines::cutBefore(const std::vector<std::string>& lines,
                                                          Platform::Date occurrenceStart, bool allDaySeries) {
  const std::string until = untilValue(occurrenceStart, allDaySeries);
  std::vector<std::string> cut;
  cut.reserve(lines.size());
  for (const std::string& line : lines) {
    if (!isRuleLine(line)) {
      cut.push_back(line);
      continue;
    }
    // The prefix is written afresh, so a line that began "rrule:" comes out in upper case.
    std::string rule(rulePrefix);
    for (const std::string_view part : partsOf(std::string_view(line).substr(rulePrefix.size()))) {
      // An empty part would end libical's reading of the rule early.
      if (part.empty() || isEndPart(part)) continue;
      if (rule.size() > rulePrefix.size()) rule += ';';
      rule += part;
    }
    // With no part kept, no semicolon goes before UNTIL; otherwise "RRULE:FREQ=DAILY;COUNT=5;"
    // becomes "RRULE:FREQ=DAILY;UNTIL=…".
    if (rule.size() > rulePrefix.size()) rule += ';';
    rule += "UNTIL=" + until;
    if (!Platform::isWellFormedRRule(rule)) throw GoogleCalendarError(GoogleCalendarError::Case::invalidRecurrenceRule);
    cut.push_back(std::move(rule));
  }
  return cut;
}

}  // namespace Vorna
