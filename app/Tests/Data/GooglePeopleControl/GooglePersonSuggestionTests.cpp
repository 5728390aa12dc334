#include <gtest/gtest.h>

#include <vector>

#include "app/Sources/Data/GooglePeopleControl/GooglePersonSuggestion.hpp"

namespace Vorna {
namespace {

using ZelCore::Participant;
using ZelCore::ResponseStatus;

TEST(GooglePersonSuggestion, PeopleBecomeAttendeesWithTheUserMarked) {
  const std::vector<GooglePersonSuggestion> people{{"Ann", "Ann@Example.com", "https://example.com/ann.png"},
                                                   {"Bo", "bo@example.com", std::nullopt}};
  const Participant ann("https://example.com/ann.png", std::nullopt, "Ann", "Ann@Example.com", false,
                        ResponseStatus::needsAction);
  const Participant bo(std::nullopt, std::nullopt, "Bo", "bo@example.com", false, ResponseStatus::needsAction);
  const Participant organizer("https://example.com/me.png", std::nullopt, "Me", "me@example.com", true,
                              ResponseStatus::accepted);
  struct Row {
    const char* name;
    std::optional<std::string> account;
    std::optional<Participant> organizer;
    std::vector<Participant> expected;
  };
  const std::vector<Row> rows{
      {"no account", std::nullopt, std::nullopt, {ann, bo}},
      {"the account among them, by normalised address", " ann@EXAMPLE.com\n", std::nullopt,
       {Participant("https://example.com/ann.png", std::nullopt, "Ann", "Ann@Example.com", true, ResponseStatus::accepted),
        bo}},
      {"the user added after them", "me@example.com", std::nullopt,
       {ann, bo, Participant(std::nullopt, std::nullopt, "me@example.com", "me@example.com", true, ResponseStatus::accepted)}},
      {"the user added as the organizer", "me@example.com", organizer,
       {ann, bo, Participant("https://example.com/me.png", std::nullopt, "Me", "me@example.com", true, ResponseStatus::accepted)}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(GooglePersonSuggestion::asParticipants(people, row.account, row.organizer), row.expected);
  }
}

TEST(GooglePersonSuggestion, TheIdIsTheTrimmedLowerCaseAddress) {
  EXPECT_EQ((GooglePersonSuggestion{"Ä", " \tÄnn@Example.COM\n", std::nullopt}.id()), "änn@example.com");
  // The comparison of e-mails elsewhere changes ASCII only.
  EXPECT_EQ(ZelCore::normalizedEmail(" \tÄnn@Example.COM\r\n"), "Änn@example.com");
}

}  // namespace
}  // namespace Vorna
