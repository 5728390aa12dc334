// Any line as a repeat rule for the local calendars: the check never faults, and a line it accepts
// is one libical writes back unchanged (its written form reads and writes to itself, and passes).

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <libical/ical.h>

#include "fuzz/FuzzSupport.hpp"
#include "platform/CalendarStore/RRuleCheck.hpp"

namespace {

std::string written(const std::string& line) {
  icalerror_clear_errno();
  icalrecurrencetype rule = icalrecurrencetype_from_string(line.c_str());
  const bool failed = icalerrno != ICAL_NO_ERROR || rule.freq == ICAL_NO_RECURRENCE;
  icalerror_clear_errno();
  std::string text;
  if (!failed) {
    char* buffer = icalrecurrencetype_as_string_r(&rule);
    if (buffer != nullptr) text = buffer;
    icalmemory_free_buffer(buffer);
  }
  std::free(rule.rscale);  // NOLINT: libical hands the scale out from strdup
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Vorna::Fuzz::check;
  std::string line(Vorna::Fuzz::text(data, size));
  if (!Platform::isWellFormedRRule(line)) return 0;
  // The check takes the prefix in any letter case, as it takes the rule's names.
  if (line.size() >= 6 && std::equal(line.begin(), line.begin() + 6, "RRULE:", [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) == b;
      })) {
    line.erase(0, 6);
  }
  const std::string once = written(line);
  const std::string twice = written(once);
  if (once.empty() || once != twice) {
    std::fprintf(stderr, "fuzz: %s writes as %s, then as %s\n", line.c_str(), once.c_str(), twice.c_str());
    Vorna::Fuzz::broken("an accepted line writes back through libical unchanged");
  }
  check(Platform::isWellFormedRRule(once), "libical's form of an accepted line is accepted too");
  return 0;
}
