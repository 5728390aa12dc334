/*
 * Checks that the attendee list comparison gives the same answer as a plain one, which makes both
 * lists comparable and tests them for equality. The answer is one of three: no difference, a
 * difference in the own replies only, or any other. Hand-written cases pin the expected answer for
 * both computations. Drawn lists then use the plain one as the reference, and also hold the
 * feature's yes-or-no function to it. The plain computation must therefore stay independent of the
 * comparison under test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/Sources/Planner/EventEditor/AttendeeListComparison.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorFeature.hpp"

namespace Vorna::AttendeeListComparisonTesting {
namespace {

using Difference = AttendeeListComparison::Difference;
using ZelCore::Participant;
using ZelCore::ResponseStatus;
using List = std::vector<Participant>;

Participant person(std::string name, std::string email, ResponseStatus status = ResponseStatus::accepted, bool isSelf = false,
                   std::optional<std::string> comment = std::nullopt) {
  return Participant(std::nullopt, std::move(comment), std::move(name), std::move(email), isSelf, status);
}

// The plain computation: both lists made comparable and sorted, with and then without the own replies.
Difference plainDifference(const List& a, const List& b) {
  // The stricter test has to come first. Lists that match with the own replies also match without
  // them, so in the other order equal lists would be reported as ownRepliesOnly.
  if (EventEditorFeature::comparableAttendees(a, true) == EventEditorFeature::comparableAttendees(b, true)) {
    return Difference::none;
  }
  if (EventEditorFeature::comparableAttendees(a, false) == EventEditorFeature::comparableAttendees(b, false)) {
    return Difference::ownRepliesOnly;
  }
  return Difference::other;
}

TEST(AttendeeListComparison, TellsWhatThePlainComparisonTells) {
  const Participant me = person("Me", "me@x.org", ResponseStatus::accepted, true);
  const Participant ann = person("Ann", "ann@x.org");
  const Participant bob = person("Bob", "bob@x.org", ResponseStatus::tentative, false, "late");
  struct Case {
    const char* name;
    List a;
    List b;
    Difference expected;
  };
  // In the case with the bars, address and name joined by a bar read "a|b|c" for both people.
  // Sorting by such a key cannot tell them apart, so their order in the list still counts and the
  // answer is other. The person listed twice with swapped comments is the same situation.
  const Case cases[] = {
      {"the same people in another order", {me, ann, bob}, {bob, me, ann}, Difference::none},
      {"address case and blanks", {ann}, {person("Ann", " \tANN@X.Org\n")}, Difference::none},
      {"Unicode blanks around a name and a comment",
       {bob},
       {person("\u00A0Bob\u3000", "bob@x.org", ResponseStatus::tentative, false, "\u2028late ")},
       Difference::none},
      {"the own reply", {me, ann}, {ann, person("Me", "me@x.org", ResponseStatus::declined, true)}, Difference::ownRepliesOnly},
      {"another's reply", {me, ann}, {me, person("Ann", "ann@x.org", ResponseStatus::declined)}, Difference::other},
      {"the own reply and a name", {me, ann},
       {person("Anna", "ann@x.org"), person("Me", "me@x.org", ResponseStatus::declined, true)}, Difference::other},
      {"no comment against an empty one", {ann}, {person("Ann", "ann@x.org", ResponseStatus::accepted, false, "")}, Difference::other},
      {"the self flag", {ann}, {person("Ann", "ann@x.org", ResponseStatus::accepted, true)}, Difference::other},
      {"one more person", {me, ann}, {me, ann, bob}, Difference::other},
      {"a letter beyond ASCII keeps its case", {person("Jo", "jö@x.org")}, {person("Jo", "JÖ@x.org")}, Difference::other},
      {"an address that starts another", {person("A", "ann@x"), person("B", "ann@x.org")},
       {person("B", "ann@x.org"), person("A", "ann@x")}, Difference::none},
      {"bars that make equal keys of different people, in either order",
       {person("c", "a|b"), person("b|c", "a")},
       {person("b|c", "a"), person("c", "a|b")},
       Difference::other},
      {"the same person twice with two comments, swapped",
       {person("Ann", "ann@x.org", ResponseStatus::accepted, false, "one"), person("Ann", "ann@x.org", ResponseStatus::accepted, false, "two")},
       {person("Ann", "ann@x.org", ResponseStatus::accepted, false, "two"), person("Ann", "ann@x.org", ResponseStatus::accepted, false, "one")},
       Difference::other},
      {"invalid bytes in a name", {person("\xFF" "Ann ", "ann@x.org")}, {person("\xFF" "Ann", "ann@x.org")}, Difference::none},
      {"empty lists", {}, {}, Difference::none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reference is checked against the written answer too, so a mistake shared by both
    // computations cannot pass unseen.
    EXPECT_EQ(plainDifference(c.a, c.b), c.expected);
    EXPECT_EQ(AttendeeListComparison::compare(c.a, c.b), c.expected);
    // Swapping the two lists must not change the answer.
    EXPECT_EQ(AttendeeListComparison::compare(c.b, c.a), c.expected);
  }
}

// Lists drawn from a few tricky names, addresses and comments, each against a shuffled and
// sometimes altered copy, and longer lists than the stack room holds.
TEST(AttendeeListComparison, AgreesWithThePlainComparisonOnDrawnLists) {
  using namespace std::string_literals;
  // The values are chosen to collide or to differ only in blanks, case or control characters.
  // Address "a|" with an empty name and address "a" with the name "|" both join to "a||". The s
  // suffix keeps the zero byte, at which a plain literal would end when turned into a string.
  const std::vector<std::string> names = {"Ann", " Ann", "ann", "Zoë", "Zoë\u00A0", "a|b", "", "|", "Ann|true", "\0"s, "Ann\x1F", "\tAnn", "Ann\u0085", "\u2003Ann"};
  const std::vector<std::string> emails = {"ann@x.org", "ANN@x.org ", "ann@x", "ann@x.org|", "a", "a|", "", "Ö@x", "ö@x", "a\0"s};
  const std::vector<std::optional<std::string>> comments = {std::nullopt, "", " ", "hi", "hi\n", "\x1Fhi", "hi\u00A0"};
  const ResponseStatus statuses[] = {ResponseStatus::accepted, ResponseStatus::declined, ResponseStatus::needsAction};
  // A fixed seed repeats the same lists on each run with the same standard library, so a round
  // number in a failure can be found again.
  std::mt19937 random(66);
  // Both bounds are inclusive, hence count - 1. The count must not be 0, since the subtraction
  // would wrap to a huge bound.
  const auto pick = [&](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
  const auto drawn = [&] {
    // About one person in four is marked as self, so that changed replies often belong to the own
    // entry.
    return person(names[pick(names.size())], emails[pick(emails.size())], statuses[pick(3)], pick(4) == 0,
                  comments[pick(comments.size())]);
  };
  int seen[3] = {0, 0, 0};
  for (int round = 0; round < 4000; ++round) {
    // Every fiftieth round, 80 in all, draws 70 to 129 people; the others draw 0 to 6, where equal
    // keys and empty lists come up often.
    const std::size_t size = round % 50 == 0 ? 70 + pick(60) : pick(7);
    List a;
    for (std::size_t i = 0; i < size; ++i) a.push_back(drawn());
    List b = a;
    std::shuffle(b.begin(), b.end(), random);
    // An empty list has no entry to alter, and pick may not be called with 0.
    if (!b.empty()) {
      // One choice leaves the copy merely shuffled. The others may draw the value that was already
      // there, so the expected answer is computed below and not derived from the choice made.
      switch (pick(4)) {
        case 0: break;
        case 1: b[pick(b.size())].status = statuses[pick(3)]; break;
        case 2: b[pick(b.size())] = drawn(); break;
        case 3: b[pick(b.size())].comment = comments[pick(comments.size())]; break;
      }
    }
    const Difference expected = plainDifference(a, b);
    // The answer serves as an index, so the three enumerators have to keep the values 0 to 2.
    ++seen[static_cast<int>(expected)];
    ASSERT_EQ(AttendeeListComparison::compare(a, b), expected) << "round " << round;
    // With the own replies counted only none means equal; without them ownRepliesOnly is equal as
    // well.
    ASSERT_EQ(EventEditorFeature::attendeeListsEqual(a, b, true), expected == Difference::none) << "round " << round;
    ASSERT_EQ(EventEditorFeature::attendeeListsEqual(a, b, false), expected != Difference::other) << "round " << round;
  }
  // Every answer came up often enough to count.
  for (const int count : seen) EXPECT_GT(count, 100);
}

}  // namespace
}  // namespace Vorna::AttendeeListComparisonTesting
