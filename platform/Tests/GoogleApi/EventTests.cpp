/*
 * Checks how Calendar JSON is decoded into events, pages, calendar lists and colours, and how
 * edits are written back. The decoded objects keep the JSON they came from, so members without a
 * typed accessor survive a round trip in their place. Decoding is also where types are checked: a
 * wrong one throws a JsonError whose key is the path to the offending member, and the tests
 * compare that path.
 */
#include <gmock/gmock.h>

#include <optional>
#include <string>

#include "platform/GoogleApi/CalendarListPage.hpp"
#include "platform/GoogleApi/Colors.hpp"
#include "platform/GoogleApi/EventsPage.hpp"

namespace Platform::GoogleApi {
namespace {

// The futureMember and futureZoneHint members stand for ones the decoder does not know, one at the
// top and one inside a bound, so that the test can see both kept.
const char* const received = R"({
  "kind": "calendar#event", "etag": "\"3\"", "id": "e1", "status": "confirmed",
  "summary": "Plan", "futureMember": {"deep": [1, 2]},
  "start": {"date": "2026-12-15", "futureZoneHint": "x"},
  "end": {"dateTime": "2026-12-16T10:00:00+01:00", "timeZone": "Europe/Berlin"},
  "attendees": [{"email": "a@example.com", "self": true, "responseStatus": "accepted", "resource": false,
                 "additionalGuests": 2}],
  "extendedProperties": {"private": {"vorna": "1"}},
  "sequence": 4
})";

TEST(Event, ReadsTypedMembersAndKeepsTheRestInOrder) {
  Event event = Event::decode(parseJson(received));
  EXPECT_EQ(event.id(), "e1");
  EXPECT_EQ(event.start()->date()->day, 15);
  // 10:00 at +01:00 is 09:00Z on 16 December, which is 819104400 seconds after the reference date.
  EXPECT_EQ(event.end()->dateTime(), Date(819104400.0));
  EXPECT_EQ(event.attendees()->front().responseStatus(), "accepted");
  EXPECT_EQ(event.sequence(), 4);
  EXPECT_FALSE(event.location());

  event.setSummary("Review");
  // Setting nullopt takes the member out of the JSON altogether, which the erase of "status" below
  // mirrors; it does not leave a null behind.
  event.setStatus(std::nullopt);
  // Nested values are edited as copies and have to be set back. The copy carries its unknown
  // members with it, so additionalGuests and futureZoneHint are still there afterwards.
  auto attendees = *event.attendees();
  attendees.front().setResponseStatus("declined");
  event.setAttendees(attendees);
  auto start = *event.start();
  start.setDate(CivilDate{2026, 12, 14});
  event.setStart(start);
  event.setLocation("Room 1");

  // The same edits are made on the plain JSON. Location was absent, so it goes to the end in both,
  // while replaced members hold their positions.
  Json expected = parseJson(received);
  expected.erase("status");
  expected["summary"] = "Review";
  expected["attendees"][0]["responseStatus"] = "declined";
  expected["start"]["date"] = "2026-12-14";
  expected["location"] = "Room 1";
  EXPECT_EQ(event.json().dump(), expected.dump());  // the same members, in the same order
}

TEST(Event, RefusesMembersOfTheWrongTypeNamingThem) {
  struct Case {
    const char* name;
    const char* json;
    const char* key;
  };
  // Paths join members with dots and give zero-based indexes: in "attendees[1].self" the first
  // attendee is well formed and the second is at fault.
  const Case cases[] = {
      {"a number for a text", R"({"summary": 5})", "summary"},
      {"a nested date", R"({"start": {"dateTime": "tomorrow"}})", "start.dateTime"},
      {"an attendee", R"({"attendees": [{"email": "a@example.com"}, {"self": "yes"}]})",
       "attendees[1].self"},
      {"recurrence lines", R"({"recurrence": ["RRULE:FREQ=DAILY", 3]})", "recurrence[1]"},
      {"another kind", R"({"kind": "calendar#calendarListEntry"})", "kind"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      (void)Event::decode(parseJson(c.json));
      ADD_FAILURE() << "decoded";
    } catch (const JsonError& error) {
      EXPECT_EQ(error.key(), c.key);
    }
  }
}

// A dateTime may leave out its offset when the bound names its zone: it is a wall time there.
TEST(Event, ADateTimeWithoutAnOffsetIsAWallTimeInItsNamedZone) {
  struct Case {
    const char* name;
    const char* bound;
    std::optional<double> unixSeconds;  // none: refused
  };
  // London is at UTC in winter and one hour ahead in summer, so 09:00 on 1 July is 08:00Z. On 31
  // March 01:30 does not exist and is read as 02:30 summer time, which is 01:30Z. On 27 October
  // 01:30 occurs twice and the first pass is taken, 00:30Z.
  const Case cases[] = {
      {"winter time, the day the clocks go back", R"({"dateTime": "2024-10-27T09:00:00", "timeZone": "Europe/London"})",
       1730019600},
      {"summer time", R"({"dateTime": "2024-07-01T09:00:00", "timeZone": "Europe/London"})", 1719820800},
      {"a fraction", R"({"dateTime": "2024-07-01T09:00:00.5", "timeZone": "Europe/London"})", 1719820800.5},
      {"a time the spring change skips moves on by the gap",
       R"({"dateTime": "2024-03-31T01:30:00", "timeZone": "Europe/London"})", 1711848600},
      {"a time the autumn change repeats", R"({"dateTime": "2024-10-27T01:30:00", "timeZone": "Europe/London"})",
       1729989000},
      {"an offset wins over the zone", R"({"dateTime": "2024-10-27T09:00:00+01:00", "timeZone": "Europe/London"})",
       1730016000},
      {"no offset and no zone", R"({"dateTime": "2024-10-27T09:00:00"})", std::nullopt},
      {"no offset and a zone that does not exist", R"({"dateTime": "2024-10-27T09:00:00", "timeZone": "Mars/Base"})",
       std::nullopt},
      {"a wall time that is none", R"({"dateTime": "2024-10-27T25:00:00", "timeZone": "Europe/London"})",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Start and end get the same bound. When it is refused, the error names start, because that is
    // the one reported first.
    const std::string event = std::string(R"({"id": "e1", "start": )") + c.bound + R"(, "end": )" + c.bound + "}";
    if (!c.unixSeconds) {
      try {
        (void)Event::decode(parseJson(event));
        ADD_FAILURE() << "decoded";
      } catch (const JsonError& error) {
        EXPECT_EQ(error.key(), "start.dateTime");
      }
      continue;
    }
    const Event decoded = Event::decode(parseJson(event));
    ASSERT_TRUE(decoded.start()->dateTime());
    EXPECT_DOUBLE_EQ(decoded.start()->dateTime()->timeIntervalSince1970(), *c.unixSeconds);
  }
}

TEST(Event, PagesGiveTheirItemsAndTheirJsonBack) {
  // The empty nextPageToken reads as none, yet json() must still give it back as it was sent.
  const std::string text = R"({"kind": "calendar#events", "summary": "Work", "nextPageToken": "",
    "items": [{"id": "a", "status": "cancelled"}, {"id": "b", "kind": "calendar#event"}],
    "nextSyncToken": "s1", "accessRole": "owner"})";
  const EventsPage page = EventsPage::decode(parseJson(text));
  ASSERT_EQ(page.items().size(), 2U);
  EXPECT_EQ(page.items()[0].status(), "cancelled");
  EXPECT_FALSE(page.nextPageToken());  // empty counts as none
  EXPECT_EQ(page.nextSyncToken(), "s1");
  EXPECT_EQ(page.json().dump(), parseJson(text).dump());

  EXPECT_THROW(EventsPage::decode(parseJson(R"({"kind": "calendar#calendarList"})")), JsonError);
  // This page has no kind and is still decoded as far as its items: a kind is checked when
  // present, and a missing one is left to the client to refuse.
  try {
    (void)EventsPage::decode(parseJson(R"({"items": [{"id": "a"}, {"id": 2}]})"));
    ADD_FAILURE() << "decoded";
  } catch (const JsonError& error) {
    EXPECT_EQ(error.key(), "items[1].id");
  }

  const CalendarListPage calendars = CalendarListPage::decode(parseJson(
      R"({"kind": "calendar#calendarList", "items": [{"id": "primary@example.com", "accessRole": "owner", "primary": true}]})"));
  EXPECT_EQ(calendars.items().front().accessRole(), "owner");
  EXPECT_EQ(calendars.items().front().primary(), true);
}

TEST(Event, ColorsReadBothPalettes) {
  const Colors colors =
      Colors::decode(parseJson(R"({"kind": "calendar#colors", "updated": "2012-02-14T00:28:59.000Z",
    "calendar": {"1": {"background": "#ac725e", "foreground": "#1d1d1d"}},
    "event": {"1": {"background": "#a4bdfc"}}})"));
  EXPECT_EQ(colors.calendar().at("1"), (ColorDefinition{"#ac725e", "#1d1d1d"}));
  // A missing foreground reads as an empty text, whereas a background of the wrong type makes the
  // whole palette fail.
  EXPECT_EQ(colors.event().at("1"), (ColorDefinition{"#a4bdfc", ""}));
  EXPECT_TRUE(colors.updated());
  EXPECT_THROW(Colors::decode(parseJson(R"({"calendar": {"1": {"background": 1}}})")), JsonError);
}

}  // namespace
}  // namespace Platform::GoogleApi
