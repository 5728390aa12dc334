/*
 * Uses libical as an independent judge of whether parsing a recurrence rule and writing it back
 * keeps its meaning. Each rule is expanded before and after the trip from the same start, and the
 * two lists of instants must match. Comparing instants instead of text allows the written line to
 * differ in clause order or in how it states a position.
 */
#include <gtest/gtest.h>

#include <libical/ical.h>

#include <ctime>
#include <string>
#include <vector>

#include "core/Sources/Models/EventRecurrence.hpp"

namespace ZelCore {
namespace {

// The first occurrences libical computes for a rule line from a start, as Unix seconds.
std::vector<std::time_t> expand(const std::string& line, const char* start, int limit = 20) {
  std::string rule = line;
  // libical parses the bare rule value, while rruleString() writes the six-character prefix, so it
  // has to come off first.
  if (rule.starts_with("RRULE:")) rule.erase(0, 6);
  const icalrecurrencetype recurrence = icalrecurrencetype_from_string(rule.c_str());
  // EXPECT rather than ASSERT, because the ASSERT macros cannot be used in a function that returns
  // a value. Hence the explicit return on a null iterator below.
  EXPECT_NE(recurrence.freq, ICAL_NO_RECURRENCE) << line;
  const icaltimetype dtstart = icaltime_from_string(start);
  icalrecur_iterator* iterator = icalrecur_iterator_new(recurrence, dtstart);
  EXPECT_NE(iterator, nullptr) << line;
  std::vector<std::time_t> instants;
  if (!iterator) return instants;
  // The limit ends rules without COUNT or UNTIL, which would otherwise go on; a null time marks
  // the end of a finite rule, so COUNT=5 yields five instants.
  for (int i = 0; i < limit; ++i) {
    const icaltimetype next = icalrecur_iterator_next(iterator);
    if (icaltime_is_null_time(next)) break;
    instants.push_back(icaltime_as_timet_with_zone(next, icaltimezone_get_utc_timezone()));
  }
  icalrecur_iterator_free(iterator);
  return instants;
}

// A rule the model represents must mean the same after a trip through it: the line written after
// parsing gives the same occurrences as the line that came in.
TEST(EventRecurrenceIcal, WrittenLineExpandsLikeTheOriginal) {
  struct Case {
    std::string line;
    const char* start;
  };
  const std::vector<Case> cases = {
      {"FREQ=DAILY;COUNT=5", "20240109T090000Z"},
      {"FREQ=DAILY;INTERVAL=3;UNTIL=20240201T090000Z", "20240109T090000Z"},
      {"FREQ=WEEKLY;BYDAY=MO,WE,FR", "20240108T090000Z"},
      {"FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,TH;UNTIL=20240630T000000Z", "20240109T090000Z"},
      {"FREQ=WEEKLY;UNTIL=20240401T000000Z;BYDAY=SA,SU;INTERVAL=1", "20240113T100000Z"},
      {"FREQ=MONTHLY;BYDAY=TU;BYSETPOS=2", "20240109T090000Z"},
      {"FREQ=MONTHLY;BYSETPOS=-1;BYDAY=SA", "20240127T090000Z"},
      {"FREQ=MONTHLY;BYDAY=2TU", "20240109T090000Z"},
      {"FREQ=MONTHLY;BYDAY=-1FR", "20240126T090000Z"},
      {"FREQ=MONTHLY;BYDAY=1MO,3MO;COUNT=12", "20240101T090000Z"},
      {"FREQ=MONTHLY;INTERVAL=3;BYDAY=-1SU;COUNT=8", "20240128T090000Z"},
      {"FREQ=YEARLY;INTERVAL=2", "20240229T120000Z"},
      {"FREQ=YEARLY;BYDAY=20MO", "20240513T090000Z"},
      {"RRULE:FREQ=WEEKLY;WKST=MO;BYDAY=TU", "20240109T090000Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto parsed = EventRecurrence::parse(c.line);
    ASSERT_TRUE(parsed);
    const std::string written = parsed->rruleString();
    SCOPED_TRACE(written);
    const auto original = expand(c.line, c.start);
    // Without this, two expansions that both came out empty would compare equal and pass.
    EXPECT_FALSE(original.empty());
    EXPECT_EQ(expand(written, c.start), original);
  }
}

}  // namespace
}  // namespace ZelCore
