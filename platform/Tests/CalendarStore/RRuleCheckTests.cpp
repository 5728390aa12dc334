#include <gtest/gtest.h>

#include <string>

#include "platform/CalendarStore/RRuleCheck.hpp"

namespace Platform {
namespace {

std::string manyWeekdays(int times) {
  std::string days;
  for (int i = 0; i < times; ++i) days += std::string(days.empty() ? "" : ",") + "MO,TU,WE,TH,FR,SA,SU";
  return "FREQ=WEEKLY;BYDAY=" + days;
}

TEST(RRuleCheckTest, AcceptsWhatLibicalKeepsAndRefusesWhatItWouldChange) {
  const struct {
    const char* name;
    std::string line;
    bool wellFormed;
  } cases[] = {
      {"weekly with days", "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE", true},
      {"parts in another order", "FREQ=WEEKLY;BYDAY=MO,WE;INTERVAL=2", true},
      {"lower case", "rrule:freq=daily;count=3", true},
      {"default interval and week start", "FREQ=DAILY;INTERVAL=1;WKST=MO", true},
      {"until a date", "FREQ=DAILY;UNTIL=20240301", true},
      {"until an instant", "FREQ=DAILY;UNTIL=20240301T100000Z", true},
      {"last Friday of November", "FREQ=YEARLY;BYMONTH=11;BYDAY=-1FR", true},
      {"a trailing separator", "FREQ=DAILY;COUNT=2;", true},
      {"the largest interval", "FREQ=DAILY;INTERVAL=32767", true},
      {"no count below one", "FREQ=DAILY;COUNT=0", false},
      {"no interval beyond 16 bits", "FREQ=DAILY;INTERVAL=40000", false},
      {"no count beyond 32 bits", "FREQ=DAILY;COUNT=99999999999", false},
      {"no oversized day list", manyWeekdays(60), false},
      {"an empty part that ends the reading", "FREQ=DAILY;;COUNT=2", false},
      {"no frequency", "COUNT=2", false},
      {"an unknown part", "FREQ=DAILY;FOO=1", false},
      {"count and until", "FREQ=DAILY;COUNT=5;UNTIL=20240101", false},
      {"a part twice", "FREQ=DAILY;COUNT=2;COUNT=3", false},
      {"a value libical rewrites", "FREQ=MONTHLY;BYMONTHDAY=01", false},
      {"empty", "", false},
      {"only the prefix", "RRULE:", false},
      {"a part without a value", "FREQ", false},
      {"a zero byte", std::string("FREQ=DAILY\0;COUNT=2", 19), false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(isWellFormedRRule(row.line), row.wellFormed) << row.line;
  }
}

}  // namespace
}  // namespace Platform
