#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Base/HugePageAdvice.hpp"

namespace Platform {
namespace {

// The advice must stay inside the block, whatever its alignment, and leave what it holds as it
// is; small blocks and no block are not advised at all.
TEST(HugePageAdvice, StaysInsideTheBlockAndKeepsItsContents) {
  struct Case {
    std::size_t offset, bytes;
    bool advisable;
  };
  const Case cases[] = {
      {0, 0, false},
      {0, 4096, false},
      {0, hugePageAdviceMinimum - 1, false},
      {0, hugePageAdviceMinimum, true},
      {1, hugePageAdviceMinimum + 4095, true},  // starts mid-page, ends mid-page
      {17, (std::size_t{24} << 20) + 5, true},
  };
  EXPECT_FALSE(adviseHugePages(nullptr, hugePageAdviceMinimum));
  for (const auto& c : cases) {
    std::vector<std::uint8_t> block(c.offset + c.bytes + 1, 0);
    for (std::size_t i = 0; i < block.size(); i += 4093) block[i] = static_cast<std::uint8_t>(i % 251 + 1);
    const bool advised = adviseHugePages(block.data() + c.offset, c.bytes);
    if (!c.advisable) EXPECT_FALSE(advised) << c.bytes;
    // A kernel without huge pages refuses; where it takes the advice, nothing in the block moves.
    for (std::size_t i = 0; i < block.size(); i += 4093) {
      ASSERT_EQ(block[i], static_cast<std::uint8_t>(i % 251 + 1)) << "bytes " << c.bytes << " at " << i;
    }
  }
}

}  // namespace
}  // namespace Platform
