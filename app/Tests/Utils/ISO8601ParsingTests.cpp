/*
 * Runs each text through both date parsers and compares the results as Unix seconds, covering
 * instants, bare days and rejected input.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "app/Sources/Utils/ISO8601Parsing.hpp"

namespace {

using Vorna::ISO8601Parsing::parseDate;
using Vorna::ISO8601Parsing::parseEndDate;

// Keeps a failed parse empty, so that it cannot be mistaken for second 0.
std::optional<double> unix(std::optional<Platform::Date> date) {
  if (!date) return std::nullopt;
  return date->timeIntervalSince1970();
}

// 2026-03-10T00:00:00Z
constexpr double midnight = 1'773'100'800;

TEST(ISO8601Parsing, ReadsDateTimesWithAndWithoutFractionsThenBareDaysInUTC) {
  struct Case {
    std::string_view text;
    std::optional<double> start;
    std::optional<double> end;
  };
  // The offset is subtracted: 09:30 at +02:00 is 07:30 UTC, or 27,000 seconds. A quarter second is
  // exact in a double, so plain equality works. February 30 and hour 25 must fail, not roll over.
  const Case cases[] = {
      {"2026-03-10T09:30:00Z", midnight + 34'200, midnight + 34'200},
      {"2026-03-10T09:30:00.250Z", midnight + 34'200.25, midnight + 34'200.25},
      {"2026-03-10T09:30:00+02:00", midnight + 27'000, midnight + 27'000},
      {"2026-03-10", midnight, midnight + 86'399},  // a bare day is a UTC day, its start or its last second
      {"2026-02-30", std::nullopt, std::nullopt},
      {"2026-03-10T25:00:00Z", std::nullopt, std::nullopt},
      {"next tuesday", std::nullopt, std::nullopt},
      {"10/03/2026", std::nullopt, std::nullopt},  // day first with slashes is no form of these
      {"", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unix(parseDate(c.text)), c.start) << c.text;
    EXPECT_EQ(unix(parseEndDate(c.text)), c.end) << c.text;
  }
}

}  // namespace
