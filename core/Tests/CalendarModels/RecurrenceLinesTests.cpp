/*
 * Holds RecurrenceLines to the behaviour of a plain optional list of strings, then checks what it
 * adds, which is that copies share one stored list. The first test builds a value from each plain
 * form and compares every read and every pairing with what the plain optional answers. The second
 * uses addresses to show the sharing, and then shows that changing a copy leaves its source alone.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/Sources/Models/RecurrenceLines.hpp"

namespace ZelCore {
namespace {

using Plain = std::optional<std::vector<std::string>>;

// Each value read through the shared lines answers as the plain optional list it was made from,
// and two of them compare as their plain lists do.
TEST(RecurrenceLines, ReadsAndComparesAsThePlainOptionalList) {
  // An absent list and an empty one are separate values and must not compare equal. The last two
  // lists begin with the same line, so a comparison that stopped at the shorter one would fail.
  const std::vector<Plain> plains = {
      std::nullopt,
      std::vector<std::string>{},
      std::vector<std::string>{"RRULE:FREQ=DAILY"},
      std::vector<std::string>{"RRULE:FREQ=WEEKLY;COUNT=52", "EXDATE:20240301T100000Z"},
      std::vector<std::string>{"RRULE:FREQ=WEEKLY;COUNT=52"},
  };
  const std::vector<std::string> fallback = {"fallback"};
  for (std::size_t a = 0; a < plains.size(); ++a) {
    SCOPED_TRACE(a);
    const RecurrenceLines lines(plains[a]);
    EXPECT_EQ(lines.has_value(), plains[a].has_value());
    EXPECT_EQ(static_cast<bool>(lines), plains[a].has_value());
    EXPECT_EQ(static_cast<Plain>(lines), plains[a]);
    EXPECT_EQ(lines.value_or(fallback), plains[a].value_or(fallback));
    if (plains[a]) {
      EXPECT_EQ(*lines, *plains[a]);
      EXPECT_EQ(lines->size(), plains[a]->size());
      EXPECT_EQ(lines.value(), *plains[a]);
    } else {
      // An absent value throws the same exception type as std::optional; the cast discards the
      // result, which is not needed.
      EXPECT_THROW(static_cast<void>(lines.value()), std::bad_optional_access);
    }
    for (std::size_t b = 0; b < plains.size(); ++b) {
      // The right side is built separately, so when a equals b the two must match by content and
      // not merely by address.
      EXPECT_EQ(lines == RecurrenceLines(plains[b]), plains[a] == plains[b]) << "against " << b;
      // Straight against the plain forms too, from either side.
      EXPECT_EQ(lines == plains[b], plains[a] == plains[b]) << "against plain " << b;
      EXPECT_EQ(plains[b] == lines, plains[a] == plains[b]) << "plain " << b << " against";
      EXPECT_EQ(lines != plains[b], plains[a] != plains[b]) << "against plain " << b;
      if (plains[b]) EXPECT_EQ(lines == *plains[b], plains[a] == plains[b]) << "against the lines of " << b;
    }
    EXPECT_EQ(lines == std::nullopt, !plains[a]);
    EXPECT_EQ(std::nullopt != lines, plains[a].has_value());
  }
  EXPECT_EQ(RecurrenceLines(), RecurrenceLines(std::nullopt));
}

TEST(RecurrenceLines, CopiesShareTheListAndChangeOnlyThemselves) {
  const RecurrenceLines original(std::vector<std::string>{"RRULE:FREQ=DAILY"});
  RecurrenceLines copy = original;
  // Taking the address of the dereferenced value tests for one stored list, where a plain
  // comparison would also accept two equal ones.
  EXPECT_EQ(&*copy, &*original) << "a copy holds the same list";

  // Assignment must give the copy a list of its own; writing into the shared one would turn the
  // original into YEARLY too.
  copy = std::vector<std::string>{"RRULE:FREQ=YEARLY"};
  EXPECT_EQ(*original, std::vector<std::string>{"RRULE:FREQ=DAILY"});
  EXPECT_EQ(*copy, std::vector<std::string>{"RRULE:FREQ=YEARLY"});

  copy.reset();
  EXPECT_FALSE(copy);
  EXPECT_TRUE(original);
}

}  // namespace
}  // namespace ZelCore
