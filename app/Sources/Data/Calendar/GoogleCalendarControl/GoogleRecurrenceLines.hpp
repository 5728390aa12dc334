#pragma once

// The recurrence lines the program sends to Google: every repeat rule line ("RRULE:…") among them
// must be one libical reads back unchanged, or nothing is sent, since Google would keep a rule the
// local calendars and the planner read differently. Other lines (EXDATE, RDATE) pass unchanged.

#include <string>
#include <string_view>
#include <vector>

#include "platform/Base/Date.hpp"

namespace Vorna {

struct GoogleRecurrenceLines {
  // Whether the line is a repeat rule: it begins "RRULE:" in any letter case.
  static bool isRuleLine(std::string_view line);
  // Throws GoogleCalendarError invalidRecurrenceRule when a rule line of `lines` is not well
  // formed (Platform::isWellFormedRRule).
  static void check(const std::vector<std::string>& lines);
  // The lines of a series cut so that it ends before the occurrence at `occurrenceStart`: each rule
  // line loses its COUNT and UNTIL parts, keeps every other part as written and ends with an UNTIL
  // of the instant one second before the start in UTC, or, for a series of whole days
  // (`allDaySeries`), the date of the day before the occurrence's day. Other lines stay as they
  // are; the result has the same lines in the same order. Throws invalidRecurrenceRule when a cut
  // rule is not well formed.
  static std::vector<std::string> cutBefore(const std::vector<std::string>& lines, Platform::Date occurrenceStart,
                                            bool allDaySeries);
  // The UNTIL value a cut before that start writes: "yyyyMMdd'T'HHmmss'Z'", or "yyyyMMdd" for a
  // series of whole days.
  static std::string untilValue(Platform::Date occurrenceStart, bool allDaySeries);

  GoogleRecurrenceLines() = delete;
};

}  // namespace Vorna
