#include <gmock/gmock.h>

#include "platform/GoogleApi/CalendarListPage.hpp"
#include "platform/GoogleApi/Colors.hpp"
#include "platform/GoogleApi/EventsPage.hpp"

namespace Platform::GoogleApi {
namespace {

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
  EXPECT_EQ(event.end()->dateTime(), Date(819104400.0));
  EXPECT_EQ(event.attendees()->front().responseStatus(), "accepted");
  EXPECT_EQ(event.sequence(), 4);
  EXPECT_FALSE(event.location());

  event.setSummary("Review");
  event.setStatus(std::nullopt);
  auto attendees = *event.attendees();
  attendees.front().setResponseStatus("declined");
  event.setAttendees(attendees);
  auto start = *event.start();
  start.setDate(CivilDate{2026, 12, 14});
  event.setStart(start);
  event.setLocation("Room 1");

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

TEST(Event, PagesGiveTheirItemsAndTheirJsonBack) {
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
  EXPECT_EQ(colors.event().at("1"), (ColorDefinition{"#a4bdfc", ""}));
  EXPECT_TRUE(colors.updated());
  EXPECT_THROW(Colors::decode(parseJson(R"({"calendar": {"1": {"background": 1}}})")), JsonError);
}

}  // namespace
}  // namespace Platform::GoogleApi
