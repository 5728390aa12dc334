#pragma once

// The days of a day rule, stepped on day numbers: the fast path of a series' expansion for the
// rules it covers, exact against libical's iterator.

#include <optional>
#include <utility>
#include <vector>

#include <libical/ical.h>

#include "platform/Base/Date.hpp"

namespace Platform::DayRuleSteps {

// A rule that repeats days without end, or a given number of times from a start that is one of
// its days: daily or weekly, at any interval, on listed weekdays or not, and nothing more. Its
// occurrences are the start's own time on days found by counting, the days libical's iterator
// finds (checked against it in the tests), so they are stepped here on day numbers instead of
// through the iterator's calendar arithmetic at every step.
struct OpenDayRule {
  bool weekly = false;
  long long interval = 1;
  unsigned weekdays = 0;  // bit d - 1 for weekday d (1 = Sunday … 7 = Saturday); none: every day (daily), the start's (weekly)
  int weekStart = 2;      // Monday
  long long count = 0;    // how many days from the start, none: without end
};

// The rule as an open day rule, when it is one and its start lies where the steps count.
std::optional<OpenDayRule> openDayRule(const icalrecurrencetype& rule, const icaltimetype& dtstart);

// The occurrences of a day rule whose start lies in [lower, to), in order, with their instants,
// into `found`; false when libical's iterator would give other times. It does where the start's
// wall time is missing on a day (a change of the zone's offset skips it): it moves that
// occurrence, and the one after it, to a time that exists. So wherever the offset changed between
// two days of the rule, the iterator itself, started on the first of them, must give the same
// three days; it is also asked about the day before the window, so a moved one just before it is
// seen too.
bool expandOpenDays(const icalrecurrencetype& rule, const OpenDayRule& open, const icaltimetype& dtstart, Date lower,
                    Date to, icaltimezone* current, std::vector<std::pair<icaltimetype, Date>>& found, bool& capped);

}  // namespace Platform::DayRuleSteps
