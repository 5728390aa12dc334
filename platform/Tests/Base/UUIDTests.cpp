/*
 * Checks that new identifiers are random and print in canonical form, that parsing is strict about
 * everything but letter case, and that equality, hashing and ordering agree with the bytes.
 */
#include <gmock/gmock.h>

#include <set>
#include <unordered_set>

#include "platform/Base/UUID.hpp"

namespace Platform {
namespace {

TEST(UUID, NewIdentifiersAreRandomVersion4InUpperCaseText) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const UUID id;
    const auto text = id.uuidString();
    // The 4 that opens the third group is the version, and 8, 9, A or B opening the fourth is the
    // variant.
    ASSERT_THAT(text, testing::MatchesRegex(
                          "[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"));
    seen.insert(text);
  }
  // The set drops duplicates, so 200 entries mean that no two identifiers were equal.
  EXPECT_EQ(seen.size(), 200u);
}

TEST(UUID, ParsingAcceptsEitherCaseAndRejectsEverythingElse) {
  const auto upper = UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  const auto lower = UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  ASSERT_TRUE(upper && lower);
  EXPECT_EQ(*upper, *lower);
  EXPECT_EQ(lower->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(upper->bytes()[0], 0xE6);
  EXPECT_EQ(upper->bytes()[15], 0x5F);
  // The last four texts have the right length and fail on a single character, so checking the
  // length alone would let them through.
  for (const char* bad :
       {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
        "E621E1F8-C36C-495A-93FC-0C247A3E6E5F0", "{E621E1F8-C36C-495A-93FC-0C247A3E6E5}",
        "G621E1F8-C36C-495A-93FC-0C247A3E6E5F", "E621E1F8-C36C-495A-93FC+0C247A3E6E5F",
        "E621E1F8--36C-495A-93FC-0C247A3E6E5F", " 621E1F8-C36C-495A-93FC-0C247A3E6E5F"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(UUID::fromString(bad));
  }
  EXPECT_EQ(UUID::zero().uuidString(), "00000000-0000-0000-0000-000000000000");
}

TEST(UUID, EqualIdentifiersHashEquallyAndOrderIsByBytes) {
  const auto a = *UUID::fromString("00000000-0000-0000-0000-000000000001");
  const auto b = *UUID::fromString("00000000-0000-0000-0000-000000000002");
  EXPECT_LT(a, b);
  EXPECT_EQ(std::hash<UUID>{}(a), std::hash<UUID>{}(*UUID::fromString(a.uuidString())));
  // The repeated a is dropped, which needs hash and equality to agree.
  std::unordered_set<UUID> set{a, b, a};
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace Platform
