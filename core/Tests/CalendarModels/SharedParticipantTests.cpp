/*
 * Holds SharedParticipant to the behaviour of a plain optional Participant, and checks that copies
 * share one stored participant. Reads and comparisons are run over all pairs of sample values,
 * with the plain optional's answer as the expected one. The second test then takes a copy through
 * each kind of assignment and a reset, watching that the original keeps its value throughout.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/Sources/Models/SharedParticipant.hpp"

namespace ZelCore {
namespace {

using PlainParticipant = std::optional<Participant>;

// Each value read through the shared participant answers as the plain optional it was made from,
// and two of them compare as their plain optionals do.
TEST(SharedParticipant, ReadsAndComparesAsThePlainOptionalParticipant) {
  // The second and third participants each differ from the first in a single field, the response
  // status and the second argument, so a comparison that skipped either would show up as a false
  // match.
  const std::vector<PlainParticipant> plains = {
      std::nullopt,
      Participant(std::nullopt, std::nullopt, "Di", "di@x", false, ResponseStatus::accepted),
      Participant(std::nullopt, std::nullopt, "Di", "di@x", false, ResponseStatus::declined),
      Participant(std::nullopt, "late", "Di", "di@x", false, ResponseStatus::accepted),
      Participant("https://x/d.png", std::nullopt, "Di", "di@x", true, ResponseStatus::accepted),
      Participant(std::nullopt, std::nullopt, "Unknown", "", false, ResponseStatus::none),
  };
  const Participant fallback(std::nullopt, std::nullopt, "Fallback", "f@x", false, ResponseStatus::none);
  for (std::size_t a = 0; a < plains.size(); ++a) {
    SCOPED_TRACE(a);
    const SharedParticipant shared(plains[a]);
    EXPECT_EQ(shared.has_value(), plains[a].has_value());
    EXPECT_EQ(static_cast<bool>(shared), plains[a].has_value());
    EXPECT_EQ(static_cast<PlainParticipant>(shared), plains[a]);
    EXPECT_EQ(shared.value_or(fallback), plains[a].value_or(fallback));
    if (plains[a]) {
      EXPECT_EQ(*shared, *plains[a]);
      EXPECT_EQ(shared->displayName(), plains[a]->displayName());
      EXPECT_EQ(shared.value(), *plains[a]);
      EXPECT_EQ(SharedParticipant(*plains[a]), shared) << "made from the participant itself";
    } else {
      EXPECT_THROW(static_cast<void>(shared.value()), std::bad_optional_access);
    }
    // Both orders of the operands are tried, because the plain optional and the bare participant
    // can each stand on the left. Pairs with a equal to b compare separately built objects, so
    // content must decide.
    for (std::size_t b = 0; b < plains.size(); ++b) {
      EXPECT_EQ(shared == SharedParticipant(plains[b]), plains[a] == plains[b]) << "against " << b;
      EXPECT_EQ(shared == plains[b], plains[a] == plains[b]) << "against the plain " << b;
      EXPECT_EQ(plains[b] == shared, plains[a] == plains[b]) << "the plain " << b << " against it";
      EXPECT_EQ(shared != plains[b], plains[a] != plains[b]) << "against the plain " << b;
      if (plains[b]) {
        EXPECT_EQ(shared == *plains[b], plains[a] == *plains[b]) << "against the participant " << b;
        EXPECT_EQ(*plains[b] == shared, plains[a] == *plains[b]) << "the participant " << b << " against it";
      }
    }
  }
  EXPECT_EQ(SharedParticipant(), SharedParticipant(std::nullopt));
  EXPECT_TRUE(SharedParticipant() == std::nullopt);
  EXPECT_TRUE(SharedParticipant() == PlainParticipant());
}

TEST(SharedParticipant, CopiesShareTheParticipantAndChangeOnlyThemselves) {
  const Participant di(std::nullopt, std::nullopt, "Di", "di@x", false, ResponseStatus::accepted);
  const Participant bo(std::nullopt, std::nullopt, "Bo", "bo@x", true, ResponseStatus::none);
  const SharedParticipant original(di);
  SharedParticipant copy = original;
  // Equal addresses prove that copying made no second participant; equal values alone would not.
  EXPECT_EQ(&*copy, &*original) << "a copy holds the same participant";

  // Replacing the copy's participant must not write through to the one it shared with the
  // original.
  copy = bo;
  EXPECT_EQ(*original, di);
  EXPECT_EQ(*copy, bo);

  copy = PlainParticipant(di);
  EXPECT_EQ(*copy, di);
  // The value equals the original's again, yet assignment does not look for an existing equal
  // participant to share.
  EXPECT_NE(&*copy, &*original) << "an assigned participant is a new one";

  copy = std::nullopt;
  EXPECT_FALSE(copy);
  EXPECT_TRUE(original);
  // The copy takes up the original's participant once more, so that reset is tried on a shared
  // value and seen to let go of the copy's hold alone.
  copy = original;
  copy.reset();
  EXPECT_FALSE(copy);
  EXPECT_EQ(*original, di);
}

}  // namespace
}  // namespace ZelCore
