/*
 * Checks, mostly by tables, how a meeting link is turned into what the event form shows. The first
 * tests cover the display info: which service a link belongs to, its name, icon and second line,
 * and the text for a Meet conference still being made. The last test feeds that info, or its
 * absence, into the section content, which decides between a row and an editable field and whether
 * Copy and Join are offered. Each table row is traced by its link or name, so a failure points at
 * its case.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/Sources/Planner/EventEditor/MeetingLinkDisplayInfo.hpp"

namespace Vorna {
namespace {

// Host and path are compared without regard to case, and empty path parts are dropped, so
// "//new//" counts as the single part "new". "/new/abc" has two parts and is an ordinary link, and
// meet.google.com.example.org is a different host.
TEST(MeetingLinkDisplayInfo, onlyTheMeetHostsNewPathIsThePlaceholderOfAConferenceBeingMade) {
  struct Row {
    const char* url;
    bool pending;
  };
  const Row links[] = {
      {"https://meet.google.com/new", true},
      {"https://MEET.google.com/NEW/", true},
      {"https://meet.google.com//new//", true},
      {"https://meet.google.com/abc-defg-hij", false},
      {"https://meet.google.com/new/abc", false},
      {"https://meet.google.com/", false},
      {"https://zoom.us/new", false},
      {"https://meet.google.com.example.org/new", false},
      {"new", false},
      {"", false},
  };
  for (const Row& row : links) {
    SCOPED_TRACE(row.url);
    EXPECT_EQ(MeetingLinkDisplayInfo::isPendingMeetPlaceholder(row.url), row.pending);
  }
}

// What the link row shows for each service's links: name, icon and the second line; a second line
// of "=" is the whole link.
TEST(MeetingLinkDisplayInfo, eachServiceShowsItsNameIconAndMeetingIdentifier) {
  // These sit on either side of the length limit for a Teams identifier: 48 characters are shown,
  // 49 make the row fall back to the whole link.
  const std::string teams48(48, 'a');
  const std::string teams49(49, 'a');
  struct Row {
    std::string url;
    const char* name;
    const char* icon;
    std::string secondary;
  };
  // The identifier comes from the path or, for some services, from the query: Zoom takes 42 from
  // confno and Teams 987 from meetingId. The Teams value "ab%2520cd" is decoded twice, first to
  // "ab%20cd", then to "ab cd". A FaceTime link whose G has no value shows the whole link and does
  // not move on to link=l2. Where no identifier is found, the whole link is shown.
  const Row rows[] = {
      {"https://zoom.us/j/123456789?pwd=x", "Zoom", "zoom", "123456789"},
      {"https://acme.ZOOM.us/j?confno=42", "Zoom", "zoom", "42"},
      {"https://zoom.us/my/room7", "Zoom", "zoom", "room7"},
      {"https://zoom.us", "Zoom", "zoom", "="},
      {"https://meet.google.com/abc-defg-hij", "Google Meet", "google.meet", "abc-defg-hij"},
      {"https://meet.google.com/new", "Google Meet", "google.meet", "="},
      {"https://acme.webex.com/meet/room1", "Webex", "webex.icon", "room1"},
      {"https://acme.webex.com/x/meet", "Webex", "webex.icon", "meet"},
      {"https://acme.webex.com/join/jo", "Webex", "webex.icon", "jo"},
      {"https://webex.com/a/b", "Webex", "webex.icon", "b"},
      {"https://teams.microsoft.com/l/meetup-join", "Microsoft Teams", "teams.icon", "="},
      {"https://teams.microsoft.com/x/l", "Microsoft Teams", "teams.icon", "="},
      {"https://teams.live.com/meet/" + teams48, "Microsoft Teams", "teams.icon", teams48},
      {"https://teams.live.com/meet/" + teams49, "Microsoft Teams", "teams.icon", "="},
      {"https://teams.microsoft.com/l/meetup-join/x?meetingId=987", "Microsoft Teams", "teams.icon", "987"},
      {"https://teams.live.com/meet/ab%2520cd", "Microsoft Teams", "teams.icon", "ab cd"},
      {"https://facetime.apple.com/join#v=1&p=abc", "FaceTime", "faceTime.icon", "="},
      {"https://facetime.apple.com/join?g=grp1&link=l2", "FaceTime", "faceTime.icon", "grp1"},
      {"https://facetime.apple.com/join?G&link=l2", "FaceTime", "faceTime.icon", "="},
      {"https://discord.gg/invite99", "Discord", "discord.icon", "invite99"},
      {"https://discord.com/channels/1/2", "Discord", "discord.icon", "2"},
      {"https://join.skype.com/AbCdEf", "Skype", "skype.icon", "AbCdEf"},
      {"HTTPS://ZOOM.US/J/55", "Zoom", "zoom", "55"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.url);
    const auto info = MeetingLinkDisplayInfo::make(row.url, false);
    // Stops the test at an unrecognised link, since the lines below dereference the result.
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->providerName, row.name);
    EXPECT_EQ(info->iconName, row.icon);
    // Expands the "=" shorthand; the same mark also says that showsFullLink must be set.
    const std::string secondary = row.secondary == "=" ? row.url : row.secondary;
    EXPECT_EQ(info->secondaryText, secondary);
    EXPECT_EQ(info->showsFullLink, row.secondary == "=");
    EXPECT_EQ(info->url, row.url);
  }
}

// A link is recognised by its host, for http and https only: another site naming a service in its
// path or query is not that service, and an app scheme gets no Join.
TEST(MeetingLinkDisplayInfo, linksOfOtherSitesAndSchemesAreNotRecognised) {
  // Near misses of the host rule: notzoom.us merely ends in the right letters, and
  // zoom.us.evil.example merely begins with them. For FaceTime the host is not enough, as "/other"
  // is refused while "/join" is accepted above. A link without a scheme or with a blank in it is
  // refused too.
  const char* links[] = {
      "https://evil.example/redirect?to=https://zoom.us/j/1",
      "https://evil.example/zoom.us/j/1",
      "https://zoom.us.evil.example/j/1",
      "https://notzoom.us/j/1",
      "https://facetime.apple.com/other",
      "zoommtg://zoom.us/join?confno=1",
      "file:///home/me/meet.google.com",
      "javascript:alert('meet.google.com')",
      "meet.google.com/abc",
      "https://zoom.us/j/1 2",
      "",
  };
  for (const char* link : links) {
    SCOPED_TRACE(link);
    EXPECT_FALSE(MeetingLinkDisplayInfo::detectProvider(link).has_value());
    // The pending flag is set here to show that it cannot make a foreign link count as a meeting.
    EXPECT_FALSE(MeetingLinkDisplayInfo::make(link, true).has_value());
  }
}

TEST(MeetingLinkDisplayInfo, thePlaceholderShowsThePendingTextOnlyWhileTheConferenceIsPending) {
  const auto pending = MeetingLinkDisplayInfo::make("https://meet.google.com/new", true);
  ASSERT_TRUE(pending.has_value());
  // The wording is left open: the text must differ from the link and not be empty.
  EXPECT_NE(pending->secondaryText, "https://meet.google.com/new");
  EXPECT_FALSE(pending->secondaryText.empty());
  EXPECT_FALSE(pending->showsFullLink);
  // A real conference's link keeps its identifier with the flag set.
  EXPECT_EQ(MeetingLinkDisplayInfo::make("https://meet.google.com/abc-defg-hij", true)->secondaryText, "abc-defg-hij");
  // The flag on another service's link changes nothing.
  EXPECT_EQ(MeetingLinkDisplayInfo::make("https://zoom.us/j/9", true)->secondaryText, "9");
}

// Names in a query match without regard to case and the first match decides. With
// "?a=1&KEY=2&key=3" the result is 2; with "?key&key=3" the first key has no value, so the result
// is nothing rather than 3.
TEST(MeetingLinkDisplayInfo, queryValuesAndPathComponentsFollowTheLinksOwnSplitting) {
  EXPECT_EQ(MeetingLinkDisplayInfo::nonEmptyPathComponents("https://x.org//a//b/"),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(MeetingLinkDisplayInfo::nonEmptyPathComponents("https://x.org").empty());
  EXPECT_TRUE(MeetingLinkDisplayInfo::nonEmptyPathComponents("not a link").empty());
  EXPECT_EQ(MeetingLinkDisplayInfo::queryValue({"Key"}, "https://x.org/?a=1&KEY=2&key=3"), "2");
  EXPECT_EQ(MeetingLinkDisplayInfo::queryValue({"key"}, "https://x.org/?key&key=3"), std::nullopt);
  EXPECT_EQ(MeetingLinkDisplayInfo::queryValue({"key"}, "https://x.org/"), std::nullopt);
}

}  // namespace
}  // namespace Vorna

#include "app/Sources/Planner/EventEditor/MeetingLinkSectionContent.hpp"

namespace Vorna {
namespace {

// The values in each expected content are the form, then whether Copy is offered, then whether
// Join is. Remove has no flag of its own here. Join depends on the scheme and not on the service:
// example.org gets it over https, while a file link or zoommtg does not.
TEST(MeetingLinkSectionContent, ARecognisedLinkIsARowAndJoinOpensOnlyWebLinks) {
  using Form = MeetingLinkSectionContent::Form;
  struct Row {
    const char* name;
    std::optional<std::string> url;
    bool pending;
    MeetingLinkSectionContent shows;
  };
  const Row rows[] = {
      {"no link: the empty field", std::nullopt, false, {Form::field, false, false}},
      {"another site's link: the field and Join", "https://example.org/agenda", false, {Form::field, false, true}},
      {"a service's link: Copy, Remove and Join", "https://zoom.us/j/1", false, {Form::row, true, true}},
      {"a pending Meet: Remove only", "https://meet.google.com/new", true, {Form::row, false, false}},
      {"a file link: the field without Join", "file:///home/me/run.sh", false, {Form::field, false, false}},
      {"a custom scheme: the field without Join", "zoommtg://zoom.us/join?confno=1", false, {Form::field, false, false}},
      {"text that is no link", "call me", false, {Form::field, false, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The info is derived from the same link and flag as the content, and is empty both for a
    // missing link and for one of no known service.
    const auto info = row.url ? MeetingLinkDisplayInfo::make(*row.url, row.pending) : std::nullopt;
    EXPECT_EQ(MeetingLinkSectionContent::make(row.url, info, row.pending), row.shows);
  }
}

}  // namespace
}  // namespace Vorna
