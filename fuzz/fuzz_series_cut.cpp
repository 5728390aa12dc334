// Any recurrence lines cut before any occurrence: the cut keeps the lines' count and order, leaves
// every line that is no repeat rule as it was, and gives each rule one end (an UNTIL and no COUNT)
// in a form libical reads back unchanged, or refuses the write as a whole.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarError.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleRecurrenceLines.hpp"
#include "fuzz/FuzzSupport.hpp"
#include "platform/CalendarStore/RRuleCheck.hpp"

namespace {

using Vorna::Fuzz::check;
using Vorna::GoogleRecurrenceLines;

std::string uppercased(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

// How many parts of the rule are named `name`.
int partsNamed(std::string_view rule, std::string_view name) {
  int count = 0;
  rule.remove_prefix(6);
  while (!rule.empty()) {
    const std::size_t end = std::min(rule.find(';'), rule.size());
    const std::string part = uppercased(rule.substr(0, end));
    rule.remove_prefix(std::min(end + 1, rule.size()));
    if (part.starts_with(std::string(name) + "=")) ++count;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = Vorna::Fuzz::text(data, size);
  if (input.empty()) return 0;
  // The first byte picks the series' kind and, with the others, the occurrence's start: any
  // instant from 1970 to about 2100.
  const bool allDay = (static_cast<std::uint8_t>(input[0]) & 1) != 0;
  std::uint64_t seed = 0;
  for (const char c : input) seed = seed * 131 + static_cast<std::uint8_t>(c);
  const Platform::Date start = Platform::Date::fromTimeIntervalSince1970(static_cast<double>(seed % 4'102'444'800ULL));
  input.remove_prefix(1);

  std::vector<std::string> lines;
  while (!input.empty()) {
    const std::size_t end = std::min(input.find('\n'), input.size());
    lines.emplace_back(input.substr(0, end));
    input.remove_prefix(std::min(end + 1, input.size()));
  }

  std::vector<std::string> cut;
  try {
    cut = GoogleRecurrenceLines::cutBefore(lines, start, allDay);
  } catch (const Vorna::GoogleCalendarError& error) {
    check(error.errorCase() == Vorna::GoogleCalendarError::Case::invalidRecurrenceRule,
          "a cut is refused only for a rule it cannot write well");
    return 0;
  }
  check(cut.size() == lines.size(), "a cut keeps the number of lines");
  const std::string until = "UNTIL=" + GoogleRecurrenceLines::untilValue(start, allDay);
  for (std::size_t index = 0; index < cut.size(); ++index) {
    if (!GoogleRecurrenceLines::isRuleLine(lines[index])) {
      check(cut[index] == lines[index], "a line that is no rule stays as it was, in its place");
      continue;
    }
    const std::string& rule = cut[index];
    check(GoogleRecurrenceLines::isRuleLine(rule), "a rule stays a rule, in its place");
    check(Platform::isWellFormedRRule(rule), "a cut rule is well formed");
    check(partsNamed(rule, "COUNT") == 0, "a cut rule has no count");
    check(partsNamed(rule, "UNTIL") == 1, "a cut rule has one end");
    check(rule.ends_with(until), "a cut rule ends before the occurrence");
  }
  GoogleRecurrenceLines::check(cut);
  return 0;
}
