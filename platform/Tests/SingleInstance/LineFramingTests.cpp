/*
 * Checks how a stream of byte chunks is cut into its first line. A helper feeds chunk sequences
 * through a fresh framing with a limit of 8 bytes and returns the final answer: the line, a
 * refusal or a request to wait. The second test follows one framing step by step and watches the
 * room it offers shrink and then close.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/SingleInstance/LineFraming.hpp"

namespace Platform {
namespace {

using Step = LineFraming::Step;

// What the framing says after the chunks, one after the other, with a limit of 8 bytes.
Step framed(const std::vector<std::string>& chunks) {
  LineFraming framing(8);
  // Chunks keep coming after an answer has been given; the table relies on this to show that the
  // first answer stays.
  for (const auto& chunk : chunks) framing.take(chunk);
  return framing.step();
}

TEST(LineFraming, AnswersOnceAtTheFirstLineBreakOrWhenTheLimitIsPassed) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    Step expected;
  };
  const Case cases[] = {
      {"a line in one chunk", {"abc\n"}, LineFraming::Line{"abc"}},
      {"a line split anywhere", {"a", "", "bc", "\nrest"}, LineFraming::Line{"abc"}},
      {"only the first line counts", {"ab\ncd\n"}, LineFraming::Line{"ab"}},
      {"an empty line", {"\n"}, LineFraming::Line{""}},
      {"a line of exactly the limit", {"12345678", "\n"}, LineFraming::Line{"12345678"}},
      {"no line break yet", {"1234", "5678"}, LineFraming::Wait{}},
      {"one byte over the limit without a line break", {"12345678", "9\n"}, LineFraming::Refusal{9}},
      {"a long chunk is looked at only up to the limit", {"123456789012\n"}, LineFraming::Refusal{9}},
      {"nothing after the answer changes it", {"ab\n", "cd\n", "123456789"}, LineFraming::Line{"ab"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(framed(c.chunks), c.expected);
  }
}

TEST(LineFraming, OffersRoomForTheLimitAndOneByteMoreAndNoneOnceAnswered) {
  LineFraming framing(8);
  EXPECT_EQ(framing.room(), 9u);
  framing.take("1234");
  // The limit of 8 plus one byte is 9, less the 4 bytes held leaves 5. The extra byte is what
  // tells a full line from one that is too long.
  EXPECT_EQ(framing.room(), 5u);
  EXPECT_EQ(framing.held(), 4u);
  EXPECT_FALSE(framing.answered());
  framing.take("5\n");
  EXPECT_TRUE(framing.answered());
  EXPECT_EQ(framing.room(), 0u);
  EXPECT_EQ(framing.held(), 0u);
}

}  // namespace
}  // namespace Platform
