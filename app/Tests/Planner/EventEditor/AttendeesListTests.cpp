#include <gtest/gtest.h>

#include <vector>

#include "app/Sources/Planner/EventEditor/AttendeesList.hpp"

namespace Vorna {
namespace {

using ZelCore::Participant;
using ZelCore::ResponseStatus;

Participant person(std::string name, std::string email, std::optional<std::string> avatar = std::nullopt) {
  return Participant(std::move(avatar), "a note", std::move(name), std::move(email), false, ResponseStatus::accepted);
}

TEST(AttendeesList, NamesAndPicturesComeFromTheProfilesOnlyWhereTheParticipantLacksThem) {
  const AttendeesList::Profiles profiles{
      {"ada@x.org", CachedPersonProfile("  Ada Lovelace ", "ada@x.org", "https://x.org/ada.png", Platform::Date(0))},
      {"nameless@x.org", CachedPersonProfile("  ", "nameless@x.org", std::nullopt, Platform::Date(0))}};
  struct Row {
    const char* name;
    Participant in;
    std::string displayName;
    std::optional<std::string> avatar;
  };
  const std::vector<Row> rows{
      {"blank e-mail comes back unchanged", person("", "  "), "", std::nullopt},
      {"no profile, blank name: the e-mail as stored", person("  ", "Bob@X.org"), "Bob@X.org", std::nullopt},
      {"no profile, a padded name stays padded", person("  Bob  ", "bob@x.org"), "  Bob  ", std::nullopt},
      {"profile, name repeating the e-mail", person("ADA@X.ORG", "Ada@x.org"), "Ada Lovelace", "https://x.org/ada.png"},
      {"profile, own short name wins", person(" Ada ", "ada@x.org"), "Ada", "https://x.org/ada.png"},
      {"profile, own picture wins", person("", "ada@x.org", "https://me/pic"), "Ada Lovelace", "https://me/pic"},
      {"profile without a name, no name", person("", "Nameless@x.org"), "Nameless@x.org", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Participant out = AttendeesList::normalizedParticipant(row.in, profiles);
    EXPECT_EQ(out.displayName(), row.displayName);
    EXPECT_EQ(out.avatarURL(), row.avatar);
    EXPECT_EQ(out.email(), row.in.email());
    EXPECT_EQ(out.comment, row.in.comment);
    EXPECT_EQ(out.status, row.in.status);
    EXPECT_EQ(out.isSelf(), row.in.isSelf());
  }

  const std::vector<Participant> list{person("", "ada@x.org"), person("Bob", "bob@x.org"), person("", "ada@x.org")};
  const auto normalized = AttendeesList::normalizedParticipants(list, profiles);
  ASSERT_EQ(normalized.size(), 3U);
  EXPECT_EQ(normalized[0].displayName(), "Ada Lovelace");
  EXPECT_EQ(normalized[1].displayName(), "Bob");
  EXPECT_EQ(normalized[2], normalized[0]);  // duplicates stay, each normalised
  EXPECT_TRUE(AttendeesList::normalizedParticipants({}, profiles).empty());
  EXPECT_EQ(AttendeesList::normalizedParticipants(list, {})[0].displayName(), "ada@x.org");
}

}  // namespace
}  // namespace Vorna
