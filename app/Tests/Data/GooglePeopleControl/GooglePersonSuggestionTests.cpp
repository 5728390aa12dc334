/*
 * Covers what happens to suggestions on their way into a meeting: they turn into attendees with
 * the user marked or added, a typed address steps in when a search found nothing, and an id tells
 * people apart. Addresses are compared in normalised form throughout, while attendees keep the
 * spelling of their suggestion.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/Sources/Data/GooglePeopleControl/GooglePersonSuggestion.hpp"

namespace Vorna {
namespace {

using ZelCore::Participant;
using ZelCore::ResponseStatus;

// The account is looked for among the people by normalised address. If found, that entry keeps its
// place and spelling but becomes the user and accepted; the others stay at needsAction. If not,
// the user is put first, taking name and avatar from the organizer when there is one and the name
// "You" otherwise. With no account, nobody is marked.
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
      {"the user put first, named You without a profile", "me@example.com", std::nullopt,
       {Participant(std::nullopt, std::nullopt, "You", "me@example.com", true, ResponseStatus::accepted), ann, bo}},
      {"the user put first with the organizer's name and avatar", "me@example.com", organizer,
       {Participant("https://example.com/me.png", std::nullopt, "Me", "me@example.com", true, ResponseStatus::accepted), ann, bo}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(GooglePersonSuggestion::asParticipants(people, row.account, row.organizer), row.expected);
  }
}

TEST(GooglePersonSuggestion, NoPeopleGiveNoAttendeesOrTheUserAlone) {
  EXPECT_TRUE(GooglePersonSuggestion::asParticipants({}, std::nullopt, std::nullopt).empty());
  EXPECT_EQ(GooglePersonSuggestion::asParticipants({}, "me@example.com", std::nullopt),
            std::vector<Participant>{Participant(std::nullopt, std::nullopt, "You", "me@example.com", true,
                                                 ResponseStatus::accepted)});
}

// The fallback needs three things: no suggestions, a query that reads as an address, and no such
// address among the existing ones. The query is normalised before that lookup, so the existing set
// is expected to hold normalised addresses. The new suggestion uses the address as its name too.
TEST(GooglePersonSuggestion, FallsBackToTheTypedAddressOnlyWhenNothingWasFound) {
  const GooglePersonSuggestion ann{"Ann", "ann@example.com", std::nullopt};
  const GooglePersonSuggestion typed{"bo@example.com", "bo@example.com", std::nullopt};
  struct Row {
    const char* name;
    std::vector<GooglePersonSuggestion> found;
    const char* query;
    std::set<std::string> existing;
    std::vector<GooglePersonSuggestion> expected;
  };
  const std::vector<Row> rows{
      {"suggestions found are kept", {ann}, "bo@example.com", {}, {ann}},
      {"none found: the typed address, normalised", {}, "  Bo@Example.COM ", {}, {typed}},
      {"the typed address is already there", {}, "bo@example.com", {"bo@example.com"}, {}},
      {"not an address", {}, "bo", {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(GooglePersonSuggestion::withTypedEmailFallback(row.found, row.query, row.existing), row.expected);
  }
}

TEST(GooglePersonSuggestion, TheIdIsTheTrimmedLowerCaseAddress) {
  // The outer parentheses keep the macro from splitting its arguments at the commas inside the
  // braces. The id lowers Ä to ä, whereas normalizedEmail leaves it, so the two are not
  // interchangeable as keys for addresses beyond ASCII.
  EXPECT_EQ((GooglePersonSuggestion{"Ä", " \tÄnn@Example.COM\n", std::nullopt}.id()), "änn@example.com");
  // The comparison of e-mails elsewhere changes ASCII only.
  EXPECT_EQ(ZelCore::normalizedEmail(" \tÄnn@Example.COM\r\n"), "Änn@example.com");
}

}  // namespace
}  // namespace Vorna
