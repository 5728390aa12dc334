#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/PlannerAvailabilityOverlayState.hpp"

namespace Vorna {
namespace {

using Participant = PlannerAvailabilityOverlayParticipant;

TEST(PlannerAvailabilityOverlayParticipant, HashesPickThePaletteByMagnitude) {
  struct Row {
    const char* name;
    std::int64_t hash;
    std::size_t index;
  };
  const std::vector<Row> rows{
      {"zero", 0, 0},
      {"five", 5, 5},
      {"minus one", -1, 1},
      {"minus six", -6, 0},
      {"the most negative hash", std::numeric_limits<std::int64_t>::min(), 2},
      {"the largest hash", std::numeric_limits<std::int64_t>::max(), 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Participant::paletteIndex(row.hash), row.index);
  }
}

// The colours are fixed by the addresses' FNV-1a hashes, the same in every run; the addresses are
// chosen to land on positive and negative hashes and on several entries.
TEST(PlannerAvailabilityOverlayParticipant, AddressesKeepTheirColour) {
  struct Row {
    const char* email;
    const char* color;
  };
  const std::vector<Row> rows{
      {"", "#0F9D58"},
      {"ann@example.com", "#4285F4"},    // positive hash, entry 1
      {"dee@example.com", "#0F9D58"},    // positive hash, entry 0
      {"ivy@example.com", "#DB4437"},    // negative hash, entry 2
      {"eve@example.com", "#6F42C1"},    // negative hash, entry 4
      {"hal@example.com", "#00838F"},    // negative hash, entry 5
      {"zo\u00eb@example.com", "#00838F"},  // UTF-8 bytes hashed
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.email);
    EXPECT_EQ(Participant::colorHexFor(row.email), row.color);
  }
}

}  // namespace
}  // namespace Vorna
