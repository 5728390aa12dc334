/*
 * Tests the rules around the user's own part in a meeting: what counts as a typed address, which
 * name the user gets, how the user's entry is marked or added, and in which order connected
 * accounts are searched. The functions are called directly on values, with no shared state between
 * the tests. Blank or unusable input is either passed over or leaves the list as it was.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/GooglePeopleControl/MeetingParticipants.hpp"

namespace Vorna {
namespace {

using ZelCore::CalendarSource;
using ZelCore::Participant;
using ZelCore::ResponseStatus;
using ZelCore::UserCalendar;

// The text is trimmed and lowered, then only checked for containing both characters; it is no full
// address check. Blank text, or text lacking either one, gives nothing.
TEST(MeetingParticipants, ATypedTextIsAnAddressWithAnAtAndADot) {
  EXPECT_EQ(normalizedTypedEmail("  Ann@Example.COM\n"), "ann@example.com");
  EXPECT_EQ(normalizedTypedEmail("a.b@c"), "a.b@c");  // anywhere, in any order
  EXPECT_EQ(normalizedTypedEmail("ann@example"), std::nullopt);
  EXPECT_EQ(normalizedTypedEmail(" \t "), std::nullopt);
}

// The order is profile name, own name, then "You", each trimmed. "Unknown" in any letter case
// counts as no name, just like a blank, and passes the choice on to the next.
TEST(MeetingParticipants, TheUsersNamePrefersTheProfileThenTheOwnName) {
  const auto profile = [](std::string name) {
    return Participant(std::nullopt, std::nullopt, std::move(name), "me@example.com", true, ResponseStatus::accepted);
  };
  EXPECT_EQ(selfParticipantDisplayName(" Mia ", profile("  Me  ")), "Me");
  EXPECT_EQ(selfParticipantDisplayName(" Mia ", profile("UNKNOWN")), "Mia");
  EXPECT_EQ(selfParticipantDisplayName(" Mia ", profile("  ")), "Mia");
  EXPECT_EQ(selfParticipantDisplayName("unknown", std::nullopt), "You");
  EXPECT_EQ(selfParticipantDisplayName(std::nullopt, std::nullopt), "You");
}

// A match by address or by the user flag is updated in place: name and avatar come from the
// profile and the status becomes accepted, even for meStored, which had declined. Its comment
// survives. Without a match a new entry goes to the front.
TEST(MeetingParticipants, TheUsersEntryIsMarkedInPlaceOrPutFirst) {
  const Participant ann(std::nullopt, std::nullopt, "Ann", "ann@example.com", false, ResponseStatus::needsAction);
  const Participant meStored(std::nullopt, "running late", "Unknown", " Me@Example.com ", false, ResponseStatus::declined);
  // Has no address to match by, so only the flag identifies it as the user's.
  const Participant flagged(std::nullopt, std::nullopt, "", "  ", true, ResponseStatus::none);
  const Participant profile("https://example.com/me.png", std::nullopt, "Mia", "me@example.com", true,
                            ResponseStatus::accepted);
  struct Row {
    const char* name;
    std::vector<Participant> participants;
    std::string self;
    std::optional<Participant> profile;
    std::vector<Participant> expected;
  };
  const std::vector<Row> rows{
      {"a blank self address changes nothing", {ann, meStored}, " ", profile, {ann, meStored}},
      {"the match keeps its place, comment and stored address", {ann, meStored}, "me@example.com", profile,
       {ann, Participant("https://example.com/me.png", "running late", "Mia", " Me@Example.com ", true,
                         ResponseStatus::accepted)}},
      {"an entry without address flagged as the user takes the address", {ann, flagged}, "me@example.com",
       std::nullopt, {ann, Participant(std::nullopt, std::nullopt, "You", "me@example.com", true, ResponseStatus::accepted)}},
      {"no match: the user first", {ann}, "me@example.com", profile,
       {Participant("https://example.com/me.png", std::nullopt, "Mia", "me@example.com", true, ResponseStatus::accepted),
        ann}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ensuringSelfParticipant(row.participants, row.self, row.profile), row.expected);
  }
}

TEST(MeetingParticipants, AccountsAreOrderedByPreferenceDefaultCalendarAndVisibleCalendars) {
  const auto google = [](std::string id, std::string email, bool visible = true) {
    UserCalendar calendar(ZelCore::AccessRole::owner, "#000000", std::move(id), "", CalendarSource::googleCalendar(std::move(email)));
    calendar.isVisible = visible;
    return calendar;
  };
  const UserCalendar local(ZelCore::AccessRole::owner, "#000000", "local", "", CalendarSource::appleCalendar());
  const Platform::IdentifiedArray<UserCalendar> calendars{
      google("work", "work@example.com", false), local, google("club", "club@example.com"),
      google("stranger", "stranger@example.com"), google("home", "Home@Example.com")};
  // The home account is listed twice, and the later spelling, with its space and capitals, is the
  // one returned. "broken" and "nodot@example" fail the address test and never appear.
  const std::vector<std::string> accounts{"home@example.com", "club@example.com", "work@example.com", "broken",
                                          "nodot@example", " HOME@example.com"};
  struct Row {
    const char* name;
    std::optional<std::string> defaultCalendar;
    std::optional<std::string> preferred;
    std::vector<std::string> expected;
  };
  // In the second row the default calendar is a local one and names no account, so the visible
  // calendars lead in their own order, club before home, and work follows as the rest.
  const std::vector<Row> rows{
      {"preferred, the default calendar's (hidden), visible ones, the rest; a later duplicate wins", "work",
       "CLUB@example.com", {"club@example.com", "work@example.com", " HOME@example.com"}},
      {"a preferred address that is not connected is skipped", "local", "stranger@example.com",
       {"club@example.com", " HOME@example.com", "work@example.com"}},
      {"the preferred account that is also the default calendar's, once", "club", "club@example.com",
       {"club@example.com", " HOME@example.com", "work@example.com"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(orderedSearchAccountEmails(row.defaultCalendar, calendars, accounts, row.preferred), row.expected);
  }
  // Preferring "a@b" does not rescue it: without a dot it is no usable account, and the calendars
  // alone add none.
  EXPECT_TRUE(orderedSearchAccountEmails(std::nullopt, calendars, {"broken", "a@b"}, "a@b").empty());
}

}  // namespace
}  // namespace Vorna
