#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleRecurrenceLines.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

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
    if (std::toupper(static_cast<unsigned char>(a[index])) != std::toupper(static_cast<unsigned char>(b[index]))) {
      return false;
    }
  }
  return true;
}

// Whether the part names the end of the rule ("COUNT=…", "UNTIL=…").
bool isEndPart(std::string_view part) {
  const std::size_t equals = part.find('=');
  const std::string_view name = part.substr(0, equals);
  return equalsIgnoringCase(name, "COUNT") || equalsIgnoringCase(name, "UNTIL");
}

std::string dateText(const Platform::CivilDate& day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04lld%02d%02d", day.year, day.month, day.day);
  return text;
}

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
    return dateText(Platform::civilFromDays(Platform::daysFromCivil(day.year, day.month, day.day) - 1));
  }
  const long long last = static_cast<long long>(std::floor(occurrenceStart.timeIntervalSince1970())) - 1;
  long long days = last / secondsPerDay;
  long long seconds = last % secondsPerDay;
  if (seconds < 0) {
    seconds += secondsPerDay;
    --days;
  }
  char timeText[16];
  std::snprintf(timeText, sizeof timeText, "T%02lld%02lld%02lldZ", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return dateText(Platform::civilFromDays(days)) + timeText;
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
    std::string rule(rulePrefix);
    std::string_view rest = std::string_view(line).substr(rulePrefix.size());
    while (!rest.empty()) {
      const std::size_t end = std::min(rest.find(';'), rest.size());
      const std::string_view part = rest.substr(0, end);
      rest.remove_prefix(std::min(end + 1, rest.size()));
      // An empty part would end libical's reading of the rule early.
      if (part.empty() || isEndPart(part)) continue;
      if (rule.size() > rulePrefix.size()) rule += ';';
      rule += part;
    }
    if (rule.size() > rulePrefix.size()) rule += ';';
    rule += "UNTIL=" + until;
    if (!Platform::isWellFormedRRule(rule)) throw GoogleCalendarError(GoogleCalendarError::Case::invalidRecurrenceRule);
    cut.push_back(std::move(rule));
  }
  return cut;
}

}  // namespace Vorna
