#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/Crypto/SeededHash.hpp"

namespace {

std::array<std::uint8_t, 16> referenceKey() {
  std::array<std::uint8_t, 16> key{};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i);
  return key;
}

// The published SipHash-2-4 vectors (key 00 … 0F, message 00 … n−1) check that the rounds reach
// the library as asked.
TEST(SipHash, PublishedVectorsUnderTheReferenceKey) {
  struct Row {
    std::size_t length;
    std::uint64_t expected;
  };
  for (const Row& row : {Row{0, 0x726fdb47dd0e0e31ULL}, Row{15, 0xa129ca6149be45e5ULL}}) {
    SCOPED_TRACE(row.length);
    std::vector<std::uint8_t> message(row.length);
    for (std::size_t i = 0; i < row.length; ++i) message[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(Platform::sipHash(message, referenceKey(), 2, 4), row.expected);
  }
  // Fewer rounds are another function.
  EXPECT_NE(Platform::sipHash({}, referenceKey(), 1, 3), 0x726fdb47dd0e0e31ULL);
}

TEST(SeededHash, StableWithinTheRunAndTheTextsKeepTheirBounds) {
  const std::string id = "task-1";
  EXPECT_EQ(Platform::seededHash("task", id), Platform::seededHash("task", id));
  EXPECT_EQ(Platform::seededHash({"task", "task-1"}), Platform::seededHash("task", id));
  EXPECT_NE(Platform::seededHash("task", "task-1"), Platform::seededHash("task", "task-2"));
  // Each text carries its length, so moving a boundary changes the hash.
  EXPECT_NE(Platform::seededHash("ab", "c"), Platform::seededHash("a", "bc"));
  EXPECT_NE(Platform::seededHash("abc"), Platform::seededHash("ab", "c"));
  EXPECT_NE(Platform::seededHash(""), Platform::seededHash("", ""));

  // The key is per process and the same on every thread.
  std::uint64_t fromThread = 0;
  std::thread([&] { fromThread = Platform::seededHash("task", id); }).join();
  EXPECT_EQ(fromThread, Platform::seededHash("task", id));
}

}  // namespace
