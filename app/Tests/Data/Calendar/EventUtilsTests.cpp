/*
 * Checks the mapping between Google Calendar events and the app's own events, in both directions,
 * and the helpers around it for colours and meeting links. All-day dates are the thread through
 * most of it: a date is stored as noon UTC on that day, and must come back as the same date
 * whatever the user's zone. JSON texts are decoded and mapped to events, events are mapped back
 * and their JSON inspected. Tests that write dates pin the process-wide zone first, because the
 * mapping reads it, and release it when their scope ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "core/Sources/Models/GoogleEventKey.hpp"
#include "platform/Base/Json.hpp"
#include "platform/GoogleApi/CalendarListEntry.hpp"
#include "platform/GoogleApi/DateTimeText.hpp"
#include "platform/GoogleApi/Event.hpp"

namespace Vorna {
namespace {

using Platform::CivilDate;
using Platform::Date;
using Platform::TimeZone;
using Platform::GoogleApi::DateTimeText;

// Reads an RFC 3339 text into an instant. An unreadable text makes value() throw, so a mistyped
// expectation fails the test instead of comparing with something arbitrary.
Date instant(const char* text) { return DateTimeText::readDateTime(text).value(); }

TEST(EventUtils, AllDayDatesAreAnchoredAtNoonUTC) {
  // Besides an ordinary day, the list has one before 1970, where the seconds since the epoch are
  // negative, and a leap day.
  for (const CivilDate day : {CivilDate{2026, 1, 15}, CivilDate{1969, 12, 31}, CivilDate{2028, 2, 29}}) {
    const std::string text = DateTimeText::write(day);
    SCOPED_TRACE(text);
    EXPECT_EQ(DateTimeText::write(EventUtils::allDayAnchor(day)), text + "T12:00:00Z");
  }
}

// Reading an all-day bound has two cases. An instant at exactly 12:00:00 UTC is an anchor and
// gives its UTC date, whatever the zone; another instant gives the date it has in the user's zone.
TEST(EventUtils, AnInstantIsWrittenAsItsAnchorDayOrItsLocalDay) {
  struct Row {
    const char* zone;
    const char* name;
    const char* instant;
    CivilDate expected;
  };
  // In Kiritimati, UTC+14, the anchor of the 15th is 02:00 on the 16th by the local clock, yet
  // must be read as the 15th. One second past noon UTC the rule for anchors no longer applies and
  // the local date counts. Both kinds of bound occur for the same day, so each zone has a row for
  // the anchor and at least one for a local time.
  const std::vector<Row> rows{
      {"Europe/Berlin", "anchor", "2026-01-15T12:00:00Z", {2026, 1, 15}},
      {"Europe/Berlin", "local midnight, the evening before in UTC", "2026-01-14T23:00:00Z", {2026, 1, 15}},
      {"Europe/Berlin", "late evening", "2026-01-15T22:30:00Z", {2026, 1, 15}},
      {"America/New_York", "anchor", "2026-01-15T12:00:00Z", {2026, 1, 15}},
      {"America/New_York", "local midnight", "2026-01-15T05:00:00Z", {2026, 1, 15}},
      {"America/New_York", "evening, the next day in UTC", "2026-01-16T02:00:00Z", {2026, 1, 15}},
      {"America/New_York", "a second past an anchor is local", "2026-01-15T12:00:01Z", {2026, 1, 15}},
      {"Asia/Tokyo", "anchor", "2026-01-15T12:00:00Z", {2026, 1, 15}},
      {"Asia/Tokyo", "local midnight", "2026-01-14T15:00:00Z", {2026, 1, 15}},
      {"Asia/Tokyo", "a timed event after 15:00 UTC is the next local day", "2026-01-15T16:00:00Z", {2026, 1, 16}},
      {"Pacific/Auckland", "anchor", "2026-01-15T12:00:00Z", {2026, 1, 15}},
      {"Pacific/Auckland", "local midnight in summer time", "2026-01-14T11:00:00Z", {2026, 1, 15}},
      {"Pacific/Kiritimati", "anchor", "2026-01-15T12:00:00Z", {2026, 1, 15}},
      {"Pacific/Kiritimati", "local midnight, ten in the morning the day before in UTC", "2026-01-14T10:00:00Z", {2026, 1, 15}},
      {"Pacific/Kiritimati", "local noon", "2026-01-14T22:00:00Z", {2026, 1, 15}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.zone) + ": " + row.name);
    const auto zone = TimeZone::fromIdentifier(row.zone);
    ASSERT_TRUE(zone.has_value());
    EXPECT_EQ(EventUtils::allDayDate(instant(row.instant), *zone), row.expected);
  }
}

// A bound moved by whole days stays on an anchor even when the user's clock changes on the way.
TEST(EventUtils, WholeDayMovesAcrossAClockChangeStayAtNoonUTC) {
  const auto berlin = TimeZone::fromIdentifier("Europe/Berlin").value();
  const Date before = EventUtils::allDayAnchor({2026, 3, 28});  // summer time starts on the 29th
  const CivilDate day = EventUtils::allDayDate(before, berlin);
  // The move is made on day numbers and not on the instant. Three calendar days added in Berlin
  // time would keep 13:00 on the local clock, which is 11:00 UTC after the change, and the result
  // would no longer be recognised as an anchor.
  const auto moved = Platform::civilFromDays(Platform::daysFromCivil(day.year, day.month, day.day) + 3);
  const Date after = EventUtils::allDayAnchor(moved);
  EXPECT_EQ(DateTimeText::write(after), "2026-03-31T12:00:00Z");
  EXPECT_EQ(EventUtils::allDayDate(after, berlin), (CivilDate{2026, 3, 31}));
  // By the local clock in Kiritimati this is already 1 April, so the right date comes from the
  // anchor rule and not from the zone.
  EXPECT_EQ(EventUtils::allDayDate(after, TimeZone::fromIdentifier("Pacific/Kiritimati").value()), (CivilDate{2026, 3, 31}));
}

// Goes through the real decoder, so the tests cover the reading of the JSON together with the
// mapping.
Platform::GoogleApi::Event googleEvent(const char* json) { return Platform::GoogleApi::Event::decode(Platform::parseJson(json)); }

// Maps a timed event with most fields filled, then a minimal all-day one, then two without usable
// bounds. The account address goes into the identifier and the source, and the calendar and colour
// are taken from the arguments.
TEST(EventUtils, GoogleEventsBecomeEventsOfTheirAccount) {
  const auto timed = EventUtils::makeEvent(googleEvent(R"({"id":"e1","iCalUID":"u1@google.com","summary":"Plan",
      "description":"Notes","location":"Room 2","status":"tentative","eventType":"focusTime",
      "recurringEventId":"s1","originalStartTime":{"dateTime":"2026-01-15T09:00:00Z"},
      "start":{"dateTime":"2026-01-15T10:00:00+01:00"},"end":{"dateTime":"2026-01-15T11:00:00+01:00"},
      "attendees":[{"email":"bo@x.com","displayName":"Bo","responseStatus":"accepted","self":true},{"email":"cy@x.com"}]})"),
                                           "work", "#112233", "ann@x.com");
  ASSERT_TRUE(timed.has_value());
  EXPECT_EQ(timed->id, "ann@x.com/e1") << "keyed by the account: another account may hold e1 too";
  EXPECT_EQ(timed->eventID, "u1@google.com");
  EXPECT_EQ(timed->calendarID, "work");
  EXPECT_EQ(timed->color, "#112233");
  EXPECT_EQ(timed->source, ZelCore::CalendarSource::googleCalendar("ann@x.com"));
  EXPECT_EQ(timed->title, "Plan");
  EXPECT_EQ(timed->notes, "Notes");
  EXPECT_EQ(timed->location, "Room 2");
  // The JSON gives 10:00 at +01:00, which is 09:00 UTC: the offset is applied, and instants are
  // what gets compared.
  EXPECT_EQ(timed->startDate, instant("2026-01-15T09:00:00Z"));
  EXPECT_EQ(timed->endDate, instant("2026-01-15T10:00:00Z"));
  EXPECT_FALSE(timed->isAllDay);
  EXPECT_EQ(timed->status, ZelCore::EventStatus::tentative);
  EXPECT_EQ(timed->type, ZelCore::EventType::focusTime);
  EXPECT_EQ(timed->recurringEventId, "s1");
  EXPECT_EQ(timed->originalStartTime, instant("2026-01-15T09:00:00Z"));
  // The second attendee has neither a name nor a response. These become an empty name and the
  // status none, and the attendee stays in the list.
  EXPECT_EQ(timed->attendees,
            (std::vector<ZelCore::Participant>{
                {std::nullopt, std::nullopt, "Bo", "bo@x.com", true, ZelCore::ResponseStatus::accepted},
                {std::nullopt, std::nullopt, "", "cy@x.com", false, ZelCore::ResponseStatus::none}}));

  const auto allDay = EventUtils::makeEvent(
      googleEvent(R"({"id":"e2","start":{"date":"2026-01-15"},"end":{"date":"2026-01-16"}})"), "work", "#fff", "ann@x.com");
  ASSERT_TRUE(allDay.has_value());
  EXPECT_TRUE(allDay->eventID.starts_with("google-"));  // no iCalUID: a stable one of its own
  EXPECT_TRUE(allDay->isAllDay);
  // The end date is kept as Google gives it, the day after the last one. A single day therefore
  // runs from the anchor of the 15th to the anchor of the 16th.
  EXPECT_EQ(allDay->startDate, EventUtils::allDayAnchor({2026, 1, 15}));
  EXPECT_EQ(allDay->endDate, EventUtils::allDayAnchor({2026, 1, 16}));

  // Without a readable start and end the mapping returns nothing at all, instead of an event with
  // invented dates. Callers have to handle the empty result.
  for (const char* unreadable : {R"({"id":"e3","start":{"date":"2026-01-15"}})", R"({"id":"e4","start":{},"end":{}})"}) {
    SCOPED_TRACE(unreadable);
    EXPECT_FALSE(EventUtils::makeEvent(googleEvent(unreadable), "work", "#fff", "ann@x.com").has_value());
  }
}

// The colour is looked up first by the event's colour number, then by the calendar's, and ends at
// the accent colour. A number that is blank or not in the palette counts as not given and moves on
// to the next step.
TEST(EventUtils, EventColourFallsFromEventToCalendarToAccent) {
  GoogleCalendarColors palette;
  palette.event["5"] = {"#fbd75b", "#1d1d1d"};
  palette.calendar["2"] = {"#d06b64", "#1d1d1d"};
  const auto calendar = Platform::GoogleApi::CalendarListEntry::decode(Platform::parseJson(R"({"id":"c","colorId":"2"})"));
  const auto unknownCalendar = Platform::GoogleApi::CalendarListEntry::decode(Platform::parseJson(R"({"id":"c","colorId":"9"})"));
  // With no palette the calendar's number cannot be resolved, so this yields the accent colour.
  // Its value is not fixed here, only that it is not empty; the last check reuses it.
  const std::string accent = EventUtils::eventColor(googleEvent(R"({"id":"e"})"), calendar, std::nullopt);
  EXPECT_FALSE(accent.empty());
  EXPECT_EQ(EventUtils::eventColor(googleEvent(R"({"id":"e","colorId":"5"})"), calendar, palette), "#fbd75b");
  EXPECT_EQ(EventUtils::eventColor(googleEvent(R"({"id":"e","colorId":""})"), calendar, palette), "#d06b64");
  EXPECT_EQ(EventUtils::eventColor(googleEvent(R"({"id":"e","colorId":"7"})"), calendar, palette), "#d06b64");
  EXPECT_EQ(EventUtils::eventColor(googleEvent(R"({"id":"e"})"), unknownCalendar, palette), accent);
}

TEST(EventUtils, MeetingLinksComeFromVideoEntryPointsThenTheHangoutLink) {
  struct Row {
    const char* name;
    const char* json;
    std::optional<std::string> expected;
  };
  // Entry points win over the hangout link even when none of them is a video one: the phone number
  // is returned although a meeting page is given beside it. The entry type is compared without
  // regard to letter case.
  const std::vector<Row> rows{
      {"video entry point, any case", R"({"id":"e","hangoutLink":"https://meet.google.com/h",
          "conferenceData":{"entryPoints":[{"entryPointType":"phone","uri":"tel:+1"},{"entryPointType":"VIDEO","uri":"https://meet.google.com/v"}]}})",
       "https://meet.google.com/v"},
      {"without a video entry, the first entry", R"({"id":"e","hangoutLink":"https://meet.google.com/h",
          "conferenceData":{"entryPoints":[{"entryPointType":"phone","uri":"tel:+1"}]}})", "tel:+1"},
      {"a link in the location", R"({"id":"e","location":"https://zoom.us/j/1"})", "https://zoom.us/j/1"},
      {"nothing", R"({"id":"e","location":"Room 1"})", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(EventUtils::conferenceURL(googleEvent(row.json)), row.expected);
  }
}

// Fixes the full order of sources: a video entry, the first entry, the hangout link, the location,
// the description. The first source with something usable wins, and the later ones are not looked
// at.
TEST(EventUtils, MeetingLinksComeFromTheConferenceThenTheHangoutLinkThenTheTexts) {
  struct Row {
    const char* name;
    const char* json;
    std::optional<std::string> expected;
  };
  // An entry is usable only with an address that can be read as one. A video entry with no uri is
  // passed over for the first entry, and "not a url" leaves no entry, so the hangout link is
  // taken. Free text has a stricter rule: the link must be that of a meeting service, so the
  // agenda page is skipped and the Teams link after it is returned, ahead of the later Zoom one.
  const std::vector<Row> rows{
      {"a phone entry first, the video one second", R"({"conferenceData":{"entryPoints":[
          {"entryPointType":"phone","uri":"tel:+1-555"},{"entryPointType":"video","uri":"https://meet.google.com/v"}]}})",
       "https://meet.google.com/v"},
      {"only a phone entry", R"({"conferenceData":{"entryPoints":[{"entryPointType":"phone","uri":"tel:+1-555"}]}})",
       "tel:+1-555"},
      {"a video entry without a uri falls to the first entry", R"({"hangoutLink":"https://meet.google.com/h",
          "conferenceData":{"entryPoints":[{"entryPointType":"more","uri":"https://x.example/more"},{"entryPointType":"video"}]}})",
       "https://x.example/more"},
      {"no usable entry: the hangout link", R"({"hangoutLink":"https://meet.google.com/h",
          "conferenceData":{"entryPoints":[{"entryPointType":"video","uri":"not a url"}]}})",
       "https://meet.google.com/h"},
      {"the hangout link before any text", R"({"hangoutLink":"https://meet.google.com/h","location":"https://zoom.us/j/1"})",
       "https://meet.google.com/h"},
      {"a blank hangout link is skipped", R"({"hangoutLink":"","location":"https://zoom.us/j/1"})", "https://zoom.us/j/1"},
      {"the location before the description", R"({"location":"Zoom https://us02web.zoom.us/j/1",
          "description":"https://meet.google.com/abc"})", "https://us02web.zoom.us/j/1"},
      {"an ordinary link, then a Teams link", R"({"description":"See https://example.org/agenda then\nhttps://teams.microsoft.com/l/meetup-join/1 or https://zoom.us/j/2"})",
       "https://teams.microsoft.com/l/meetup-join/1"},
      {"nothing", R"({"description":"Room 4, bring slides"})", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(EventUtils::conferenceURL(googleEvent(row.json)), row.expected);
  }
}

// Finds the first meeting link in free text by its host. The host must be that of a service or a
// subdomain of it, so "acme.zoom.us" passes while "notzoom.us" and "zoom.us.evil.example" do not,
// and a service named in a query string does not count.
TEST(EventUtils, AVideoCallLinkIsOneOnAServicesHost) {
  struct Row {
    const char* name;
    std::optional<std::string> text;
    std::optional<std::string> expected;
  };
  const std::vector<Row> rows{
      {"none", std::nullopt, std::nullopt},
      {"empty", "", std::nullopt},
      {"a subdomain of a service", "join at https://acme.zoom.us/j/123?pwd=x.", "https://acme.zoom.us/j/123?pwd=x"},
      {"letter case of scheme and host", "HTTPS://Meet.Google.com/abc-defg-hij", "HTTPS://Meet.Google.com/abc-defg-hij"},
      {"a redirect whose query names a service is refused",
       "https://safelinks.example.com/?url=https%3A%2F%2Fzoom.us%2Fj%2F1 https://zoom.us.evil.example/j/1", std::nullopt},
      {"a look-alike host", "https://notzoom.us/j/1 https://zoom.us-join.example/x", std::nullopt},
      {"after a refused redirect, the real link", "https://r.example/?u=zoom.us (https://zoom.us/j/9)", "https://zoom.us/j/9"},
      {"bare host and path", "Dial in: zoom.us/j/1, or the room", "http://zoom.us/j/1"},
      {"an e-mail domain is no link", "write to team@zoom.us", std::nullopt},
      {"other schemes are refused", "ftp://zoom.us/j/1 zoommtg://zoom.us/join", std::nullopt},
      {"Webex meetings under /meet, and Webex itself", "https://acme.webex.com/meet/pr123", "https://acme.webex.com/meet/pr123"},
      {"FaceTime only under /join", "https://facetime.apple.com/about https://facetime.apple.com/join#v=1",
       "https://facetime.apple.com/join#v=1"},
      {"Discord, Skype and Teams for home", "https://discord.gg/abc", "https://discord.gg/abc"},
      {"Skype", "(https://join.skype.com/xyz)", "https://join.skype.com/xyz"},
      {"Teams for home", "<https://teams.live.com/meet/9>", "https://teams.live.com/meet/9"},
      {"a balanced bracket stays", "https://zoom.us/j/(1)).", "https://zoom.us/j/(1)"},
      {"quotes end a link", "\"https://meet.google.com/q\"", "https://meet.google.com/q"},
      {"the first of two meeting links", "https://zoom.us/j/1 then https://meet.google.com/x", "https://zoom.us/j/1"},
      {"plain words name no service", "Join the Zoom call as usual", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(EventUtils::videoCallURL(row.text), row.expected);
  }
}

// The notes hold at most one generated line for the call. Lines with a link to a meeting service
// are removed first, then the new line is appended, so changing the link repeatedly does not pile
// up old ones.
TEST(EventUtils, NotesCarryOneVideoCallLine) {
  // The expected lines carry the English label, so the English texts are loaded before the rows
  // run.
  loadEnglishStrings();
  struct Row {
    const char* name;
    std::string notes;
    std::optional<std::string> link;
    std::string expected;
  };
  const std::vector<Row> rows{
      {"old links go, the new one is added", "Agenda\nJoin: https://ZOOM.us/j/1\nTeams https://teams.microsoft.com/l/x\nBring slides\n",
       "https://meet.google.com/abc", "Agenda\nBring slides\nVideo call: https://meet.google.com/abc"},
      {"no link removes them", "  Join https://meet.google.com/old \n\nNotes  ", std::nullopt, "Notes"},
      {"empty notes get the line alone", "", "https://meet.google.com/abc", "Video call: https://meet.google.com/abc"},
      {"one agenda line and an old Zoom line", "Agenda\nhttps://zoom.us/j/old", "https://meet.google.com/new",
       "Agenda\nVideo call: https://meet.google.com/new"},
      {"a service named in plain words stays", "Zoom or Teams, as you like", std::nullopt, "Zoom or Teams, as you like"},
      {"carriage returns leave their lines", "a\r\nhttps://zoom.us/j/1\r\nb", std::nullopt, "a\r\nb"},
      {"FaceTime pages other than calls stay", "facetime.apple.com/about", std::nullopt, "facetime.apple.com/about"},
      {"every listed service", "https://teams.live.com/x\nwebex.com/m\ndiscord.gg/a\njoin.skype.com/b\nfacetime.apple.com/join/c\nkeep",
       std::nullopt, "keep"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(EventUtils::notesWithVideoCallLine(row.notes, row.link), row.expected);
  }
}

// The current zone pinned for a test; the mapping writes the user's zone into every bound.
struct CurrentZone {
  explicit CurrentZone(const char* zone) { TimeZone::setProcessDefault(TimeZone::fromIdentifier(zone)); }
  // Runs on leaving the scope, also when a failed ASSERT returns early. It clears the override and
  // does not bring back an earlier one, so two of these must not be alive at once.
  ~CurrentZone() { TimeZone::setProcessDefault(std::nullopt); }
};

TEST(EventUtilsMapping, DatesResolveToInstantsAnchorsOrNothing) {
  struct Row {
    const char* name;
    const char* json;
    std::optional<bool> allDay;  // none: no event
    const char* start = nullptr;
    const char* end = nullptr;
  };
  // Plain dates become anchors. Focus time and out of office arrive timed, and count as all-day
  // when both bounds are midnights in the event's zone; they keep their instants, so 10 June 00:00
  // at +02:00 stays 9 June 22:00 UTC. If the start's zone is unknown, the end's is used. Both
  // bounds need the same form: a timed start with a date end gives no event, unless the start also
  // carries a date.
  const std::vector<Row> rows{
      {"timed with offsets", R"({"start":{"dateTime":"2024-06-10T09:00:00+02:00"},"end":{"dateTime":"2024-06-10T10:30:00+02:00"}})",
       false, "2024-06-10T07:00:00Z", "2024-06-10T08:30:00Z"},
      {"all-day dates at noon UTC", R"({"start":{"date":"2024-06-10"},"end":{"date":"2024-06-11"}})", true,
       "2024-06-10T12:00:00Z", "2024-06-11T12:00:00Z"},
      {"focus time over two whole days in its zone", R"({"eventType":"focusTime",
          "start":{"dateTime":"2024-06-10T00:00:00+02:00","timeZone":"Europe/Berlin"},
          "end":{"dateTime":"2024-06-12T00:00:00+02:00","timeZone":"Europe/Berlin"}})",
       true, "2024-06-09T22:00:00Z", "2024-06-11T22:00:00Z"},
      {"out of office, zone from the end", R"({"eventType":"outOfOffice",
          "start":{"dateTime":"2024-06-10T00:00:00-07:00","timeZone":"Nowhere/Else"},
          "end":{"dateTime":"2024-06-11T00:00:00-07:00","timeZone":"America/Los_Angeles"}})",
       true, "2024-06-10T07:00:00Z", "2024-06-11T07:00:00Z"},
      {"focus time to 23:59 is timed", R"({"eventType":"focusTime",
          "start":{"dateTime":"2024-06-10T00:00:00+02:00","timeZone":"Europe/Berlin"},
          "end":{"dateTime":"2024-06-10T23:59:00+02:00","timeZone":"Europe/Berlin"}})",
       false, "2024-06-09T22:00:00Z", "2024-06-10T21:59:00Z"},
      {"a default event midnight to midnight is timed", R"({"eventType":"default",
          "start":{"dateTime":"2024-06-10T00:00:00+02:00","timeZone":"Europe/Berlin"},
          "end":{"dateTime":"2024-06-11T00:00:00+02:00","timeZone":"Europe/Berlin"}})",
       false, "2024-06-09T22:00:00Z", "2024-06-10T22:00:00Z"},
      {"focus time midnights off the zone's", R"({"eventType":"focusTime",
          "start":{"dateTime":"2024-06-10T00:00:00Z","timeZone":"Europe/Berlin"},
          "end":{"dateTime":"2024-06-11T00:00:00Z","timeZone":"Europe/Berlin"}})",
       false, "2024-06-10T00:00:00Z", "2024-06-11T00:00:00Z"},
      {"a cancelled occurrence without bounds", R"({"id":"c","status":"cancelled"})", std::nullopt},
      {"a timed start with a date end", R"({"start":{"dateTime":"2024-06-10T09:00:00Z"},"end":{"date":"2024-06-11"}})",
       std::nullopt},
      {"a start with both forms and a date end", R"({"start":{"dateTime":"2024-06-10T09:00:00Z","date":"2024-06-10"},
          "end":{"date":"2024-06-11"}})", true, "2024-06-10T12:00:00Z", "2024-06-11T12:00:00Z"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto made = EventUtils::makeEvent(googleEvent(row.json), "work", "#112233", "ann@x.com");
    ASSERT_EQ(made.has_value(), row.allDay.has_value());
    // Rows that expect no event stop here; they have no start or end to compare with, and there is
    // no event to read.
    if (!made) continue;
    EXPECT_EQ(made->isAllDay, *row.allDay);
    EXPECT_EQ(made->startDate, instant(row.start));
    EXPECT_EQ(made->endDate, instant(row.end));
  }
}

TEST(EventUtilsMapping, GoogleEventsBecomeEventsFieldByField) {
  const auto made = EventUtils::makeEvent(googleEvent(R"({"id":"e1","iCalUID":"u1@google.com","summary":"Plan",
      "description":"Notes","location":"Room 2","status":"tentative","eventType":"focusTime",
      "recurrence":["RRULE:FREQ=WEEKLY;BYDAY=MO","EXDATE:20240617T090000Z"],"recurringEventId":"s1",
      "originalStartTime":{"date":"2024-06-10"},"guestsCanModify":true,"locked":false,
      "focusTimeProperties":{"autoDeclineMode":"declineAllConflictingInvitations"},
      "start":{"dateTime":"2024-06-10T09:00:00Z"},"end":{"dateTime":"2024-06-10T10:00:00Z"},
      "organizer":{"email":"org@x.com","self":false},
      "attendees":[{"email":"bo@x.com","displayName":"Bo","responseStatus":"accepted","comment":"late"},
                   {"email":"  ANN@X.com ","responseStatus":"maybe"},{"email":"cy@x.com","self":true}]})"),
                                          "work", "#112233", " Ann@x.com");
  ASSERT_TRUE(made.has_value());
  // The account text goes into the identifier exactly as passed, blank included. Normalising
  // happens for the comparison of addresses and not for what is stored, so callers must pass the
  // account in one consistent spelling.
  EXPECT_EQ(made->id, " Ann@x.com/e1");
  EXPECT_EQ(made->eventID, "u1@google.com");
  EXPECT_EQ(made->source, ZelCore::CalendarSource::googleCalendar(" Ann@x.com"));  // as given
  EXPECT_EQ(made->type, ZelCore::EventType::focusTime);
  EXPECT_EQ(made->status, ZelCore::EventStatus::tentative);
  EXPECT_EQ(made->autoDeclineMode, ZelCore::EventAutoDeclineMode::declineAllConflictingInvitations);
  EXPECT_EQ(made->recurrence, (std::vector<std::string>{"RRULE:FREQ=WEEKLY;BYDAY=MO", "EXDATE:20240617T090000Z"}));
  EXPECT_EQ(made->originalStartTime, EventUtils::allDayAnchor({2024, 6, 10}));
  EXPECT_EQ(made->guestsCanModify, true);
  EXPECT_EQ(made->isLocked, false);
  EXPECT_EQ(made->position, 0);
  EXPECT_TRUE(made->tags.empty());
  // The second attendee is recognised as the user by address although Google sets no flag, and the
  // address itself is kept as received. The unknown response "maybe" becomes none.
  EXPECT_EQ(made->attendees,
            (std::vector<ZelCore::Participant>{
                {std::nullopt, "late", "Bo", "bo@x.com", false, ZelCore::ResponseStatus::accepted},
                {std::nullopt, std::nullopt, "", "  ANN@X.com ", true, ZelCore::ResponseStatus::none},
                {std::nullopt, std::nullopt, "", "cy@x.com", true, ZelCore::ResponseStatus::none}}));
  // The first attendee who is the user, found by address when Google does not say so.
  ASSERT_TRUE(made->creator.has_value());
  // Two attendees count as the user here, one by address and one by flag. The order of the list
  // decides, not the way they were recognised.
  EXPECT_EQ(made->creator->email(), "  ANN@X.com ");
  // An organizer without a display name is called "Unknown", whereas an attendee without one gets
  // an empty name.
  EXPECT_EQ(made->organizer, (ZelCore::Participant{std::nullopt, std::nullopt, "Unknown", "org@x.com", false,
                                                   ZelCore::ResponseStatus::none}));

  // Unknown words in the type and the status fall back to a default event and to confirmed, so a
  // value added by Google later does not make the event disappear. Absent texts become empty
  // strings, and absent structures stay absent.
  const auto bare = EventUtils::makeEvent(
      googleEvent(R"({"eventType":"birthdays","status":"moved","start":{"date":"2024-06-10"},"end":{"date":"2024-06-11"}})"),
      "work", "#fff", "ann@x.com");
  ASSERT_TRUE(bare.has_value());
  EXPECT_EQ(bare->type, ZelCore::EventType::defaultEvent);
  EXPECT_EQ(bare->status, ZelCore::EventStatus::confirmed);
  EXPECT_EQ(bare->title, "");
  EXPECT_EQ(bare->notes, "");
  EXPECT_EQ(bare->organizer, std::nullopt);
  EXPECT_EQ(bare->creator, std::nullopt);
  EXPECT_EQ(bare->autoDeclineMode, std::nullopt);
  EXPECT_EQ(bare->recurrence, std::nullopt);
}

TEST(EventUtilsMapping, DeclineModesAreReadFromTheTypesProperties) {
  struct Row {
    const char* name;
    const char* json;
    std::optional<ZelCore::EventAutoDeclineMode> mode;
  };
  using Mode = ZelCore::EventAutoDeclineMode;
  // No mode and "decline none" are different results. If the properties object belonging to the
  // event's type is missing, there is no mode; if it is there but its mode is missing or unknown,
  // the mode is declineNone. Properties that belong to another type are not consulted.
  const std::vector<Row> rows{
      {"no type", R"({"focusTimeProperties":{"autoDeclineMode":"declineAllConflictingInvitations"}})", std::nullopt},
      {"a default event", R"({"eventType":"default","focusTimeProperties":{}})", std::nullopt},
      {"focus time without properties", R"({"eventType":"focusTime"})", std::nullopt},
      {"focus time without a mode", R"({"eventType":"focusTime","focusTimeProperties":{"chatStatus":"doNotDisturb"}})",
       Mode::declineNone},
      {"out of office, new invitations", R"({"eventType":"outOfOffice",
          "outOfOfficeProperties":{"autoDeclineMode":"declineOnlyNewConflictingInvitations"}})",
       Mode::declineOnlyNewConflictingInvitations},
      {"out of office reads its own properties", R"({"eventType":"outOfOffice",
          "focusTimeProperties":{"autoDeclineMode":"declineAllConflictingInvitations"}})", std::nullopt},
      {"an unknown mode", R"({"eventType":"focusTime","focusTimeProperties":{"autoDeclineMode":"sometimes"}})",
       Mode::declineNone},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string json = row.json;
    // Inserted right behind the opening brace. The trailing comma keeps the JSON valid because
    // each row's object has at least one member of its own.
    json.insert(1, R"("start":{"dateTime":"2024-06-10T09:00:00Z"},"end":{"dateTime":"2024-06-10T10:00:00Z"},)");
    const auto made = EventUtils::makeEvent(googleEvent(json.c_str()), "work", "#fff", "ann@x.com");
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->autoDeclineMode, row.mode);
  }
}

// When Google gives no identifier, one is computed from the event itself. It must come out the
// same on each mapping, or the same event would look like a new one after the next fetch.
TEST(EventUtilsMapping, EventsWithoutIdentifiersGetStableOnes) {
  const char* json = R"({"summary":"Lunch","start":{"dateTime":"2024-06-10T12:00:00Z"},"end":{"dateTime":"2024-06-10T13:00:00Z"}})";
  const auto first = EventUtils::makeEvent(googleEvent(json), "work", "#fff", "ann@x.com").value();
  const auto again = EventUtils::makeEvent(googleEvent(json), "work", "#fff", "ann@x.com").value();
  const auto otherCalendar = EventUtils::makeEvent(googleEvent(json), "home", "#fff", "ann@x.com").value();
  EXPECT_EQ(first.id, again.id);
  EXPECT_EQ(first.eventID, again.eventID);
  EXPECT_TRUE(first.id.starts_with("ann@x.com/google-"));
  // The account and slash are not part of the identifier returned here. What remains is the prefix
  // "google-" with its 7 characters and 64 more.
  EXPECT_EQ(ZelCore::googleEventID(first).size(), 7U + 64U);
  // Same texts and times, another calendar: the calendar is one of the inputs, so the two do not
  // collide.
  EXPECT_NE(first.id, otherCalendar.id);
  // The missing one is made from the calendar, the other identifier and the start.
  const auto withUid = EventUtils::makeEvent(
      googleEvent(R"({"iCalUID":"u1","start":{"date":"2024-06-10"},"end":{"date":"2024-06-11"}})"), "work", "#fff", "a@x.com");
  const auto withId = EventUtils::makeEvent(
      googleEvent(R"({"id":"u1","start":{"date":"2024-06-10"},"end":{"date":"2024-06-11"}})"), "work", "#fff", "a@x.com");
  EXPECT_EQ(withUid->eventID, "u1");
  EXPECT_EQ(withId->id, "a@x.com/u1");
  // The two events mirror each other: one has "u1" only as its iCalUID, the other only as its id.
  // Calendar, known identifier and start are equal, so the computed values are equal too.
  EXPECT_EQ(ZelCore::googleEventID(*withUid), withId->eventID);
  EXPECT_TRUE(withUid->id.starts_with("a@x.com/google-"));
  // Empty strings are treated like missing identifiers, so both are computed. Otherwise several
  // such events would share the same bare key of the account.
  const auto empty = EventUtils::makeEvent(
      googleEvent(R"({"id":"","iCalUID":"","start":{"date":"2024-06-10"},"end":{"date":"2024-06-11"}})"), "work", "#fff", "a@x.com");
  EXPECT_TRUE(empty->id.starts_with("a@x.com/google-"));
  EXPECT_TRUE(empty->eventID.starts_with("google-"));
}

TEST(EventUtilsMapping, WrittenDatesKeepTheirDaysInEveryZone) {
  // Three events are derived from one: bounds on anchors, a timed copy, and a focus-time copy that
  // still says all-day. They are independent of the zone and are written again in each one.
  ZelCore::Event allDay;
  allDay.title = "Holiday";
  allDay.isAllDay = true;
  allDay.startDate = EventUtils::allDayAnchor({2024, 6, 10});
  allDay.endDate = EventUtils::allDayAnchor({2024, 6, 11});
  ZelCore::Event timed = allDay;
  timed.isAllDay = false;
  timed.startDate = instant("2024-06-10T09:30:00Z");
  timed.endDate = instant("2024-06-10T10:00:00.250Z");
  ZelCore::Event focus = allDay;
  focus.type = ZelCore::EventType::focusTime;
  struct Row {
    const char* zone;
    const char* localStart;  // a new all-day event made in the zone: its local midnights
    const char* localEnd;
    const char* localDay;
  };
  for (const Row& row : std::vector<Row>{{"Europe/Berlin", "2024-06-09T22:00:00Z", "2024-06-10T22:00:00Z", "2024-06-10"},
                                         {"America/Los_Angeles", "2024-06-10T07:00:00Z", "2024-06-11T07:00:00Z", "2024-06-10"},
                                         {"Pacific/Kiritimati", "2024-06-09T10:00:00Z", "2024-06-10T10:00:00Z", "2024-06-10"}}) {
    SCOPED_TRACE(row.zone);
    // Lives for one pass of the loop, so a zone is released before the next is set. It has to
    // exist before the first write, which takes the zone name from the process default.
    const CurrentZone pin(row.zone);
    const auto written = EventUtils::makeGoogleEvent(allDay);
    EXPECT_EQ(written.start()->date(), (Platform::CivilDate{2024, 6, 10}));
    EXPECT_EQ(written.end()->date(), (Platform::CivilDate{2024, 6, 11}));
    EXPECT_EQ(written.start()->dateTime(), std::nullopt);
    EXPECT_EQ(written.start()->timeZone(), row.zone);
    // Read back, the same anchors.
    const auto back = EventUtils::makeEvent(written, "work", "#fff", "ann@x.com").value();
    EXPECT_EQ(back.startDate, allDay.startDate);
    EXPECT_EQ(back.endDate, allDay.endDate);

    ZelCore::Event local = allDay;
    // The same 10 June, held as local midnights and not as an anchor. In Berlin that is 22:00 UTC
    // on the 9th, and the written date must still be the 10th.
    local.startDate = instant(row.localStart);
    local.endDate = instant(row.localEnd);
    const auto localWritten = EventUtils::makeGoogleEvent(local);
    EXPECT_EQ(DateTimeText::write(*localWritten.start()->date()), row.localDay);

    const auto timedWritten = EventUtils::makeGoogleEvent(timed).json();
    // A whole second is written without a fraction, while the end below keeps its 250
    // milliseconds.
    EXPECT_EQ(timedWritten["start"]["dateTime"], "2024-06-10T09:30:00Z");
    EXPECT_EQ(timedWritten["start"]["timeZone"], row.zone);
    EXPECT_FALSE(timedWritten["start"].contains("date"));
    EXPECT_EQ(timedWritten["end"]["dateTime"], "2024-06-10T10:00:00.250Z");

    // Focus time is written timed even when shown all-day.
    const auto focusWritten = EventUtils::makeGoogleEvent(focus);
    EXPECT_EQ(focusWritten.start()->date(), std::nullopt);
    // The anchor's instant is written as it is, so the event starts at noon UTC and is not moved
    // to a local midnight.
    EXPECT_EQ(focusWritten.start()->dateTime(), allDay.startDate);
  }
}

// A local day made a Google all-day day, in the zones where a local midnight falls on an anchor's
// instant (UTC+12: Auckland in its winter, Fiji) or far past it (Kiritimati, UTC+14): the anchor
// of the local date, written as that date, and back to the local day it came from.
TEST(EventUtilsMapping, ALocalDayBecomesTheAnchorOfItsDateInEveryZone) {
  struct Row {
    const char* zone;
    const char* localMidnight;  // of 10 June 2024 in the zone
  };
  const Row rows[] = {
      {"Europe/Berlin", "2024-06-09T22:00:00Z"},
      {"America/Los_Angeles", "2024-06-10T07:00:00Z"},
      {"Pacific/Auckland", "2024-06-09T12:00:00Z"},  // winter: UTC+12
      {"Pacific/Fiji", "2024-06-09T12:00:00Z"},
      {"Pacific/Kiritimati", "2024-06-09T10:00:00Z"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.zone);
    const CurrentZone pin(row.zone);
    const TimeZone zone = TimeZone::current();
    const Date midnight = instant(row.localMidnight);
    // The local date is asked for directly, without the anchor rule. Auckland shows why: its
    // midnight is 12:00 UTC on the 9th, which allDayDate would take for the anchor of the 9th, a
    // day too early. Code that knows it holds a local time has to use this form.
    EXPECT_EQ(EventUtils::localDate(midnight, zone), (CivilDate{2024, 6, 10}));
    // One second before midnight still belongs to the 9th, which confirms that the instant in the
    // row really is the start of the local day.
    EXPECT_EQ(EventUtils::localDate(midnight.addingTimeInterval(-1), zone), (CivilDate{2024, 6, 9}));
    const Date anchor = EventUtils::anchorOfLocalDay(midnight, zone);
    EXPECT_EQ(DateTimeText::write(anchor), "2024-06-10T12:00:00Z");
    EXPECT_EQ(EventUtils::anchorDate(anchor), (CivilDate{2024, 6, 10}));
    const Platform::Calendar calendar = Platform::Calendar::current();
    // The way back: from the anchor to the start of the same date in the calendar's zone. It
    // returns the instant the anchor was made from, so converting there and back loses nothing.
    EXPECT_EQ(EventUtils::localStartOfAnchorDay(anchor, calendar), midnight);

    ZelCore::Event allDay;
    allDay.isAllDay = true;
    allDay.source = ZelCore::CalendarSource::googleCalendar("ann@x.com");
    allDay.startDate = anchor;
    // Adding 86400 seconds reaches the next local midnight because none of these zones changes its
    // clock on that day. The result is the exclusive end, written as the 11th.
    allDay.endDate = EventUtils::anchorOfLocalDay(midnight.addingTimeInterval(86400), zone);
    const auto written = EventUtils::makeGoogleEvent(allDay);
    EXPECT_EQ(written.start()->date(), (CivilDate{2024, 6, 10}));
    EXPECT_EQ(written.end()->date(), (CivilDate{2024, 6, 11}));
  }
}

TEST(EventUtilsMapping, WrittenEventsCarryOnlyWhatTheyHave) {
  ZelCore::Event plain;
  plain.title = "Sync";
  plain.startDate = instant("2024-06-10T09:00:00Z");
  plain.endDate = instant("2024-06-10T10:00:00Z");
  const CurrentZone pin("Europe/Berlin");
  const auto bare = EventUtils::makeGoogleEvent(plain).json();
  std::vector<std::string> keys;
  for (const auto& [key, value] : bare.items()) keys.push_back(key);
  // Sorted first, as the order of the members in the written object is not what this test is
  // about.
  std::sort(keys.begin(), keys.end());
  // The complete set for an event with just a title and times. The description is written even
  // when empty, whereas an absent location, attendee list or recurrence leaves no key.
  EXPECT_EQ(keys, (std::vector<std::string>{"description", "end", "eventType", "start", "status", "summary"}));
  EXPECT_EQ(bare["description"], "");
  EXPECT_EQ(bare["eventType"], "default");

  // Fills in the optional parts and then changes the type twice on the same event, so differences
  // between the three results come from the type, the decline mode and the emptied recurrence.
  ZelCore::Event full = plain;
  full.location = "Room";
  full.status = ZelCore::EventStatus::cancelled;
  full.attendees = {{std::nullopt, "on my way", "Bo", "bo@x.com", false, ZelCore::ResponseStatus::none},
                    {std::nullopt, std::nullopt, "Ann", "ann@x.com", true, ZelCore::ResponseStatus::declined}};
  full.organizer = ZelCore::Participant(std::nullopt, "ignored", "Org", "org@x.com", false, ZelCore::ResponseStatus::accepted);
  full.recurrence = std::vector<std::string>{"RRULE:FREQ=DAILY;COUNT=3"};
  full.recurringEventId = "s1";
  full.originalStartTime = EventUtils::allDayAnchor({2024, 6, 10});
  full.isAllDay = true;
  full.url = "https://meet.google.com/abc";
  full.type = ZelCore::EventType::outOfOffice;
  const auto written = EventUtils::makeGoogleEvent(full).json();
  EXPECT_EQ(written["location"], "Room");
  EXPECT_EQ(written["status"], "cancelled");
  // The status none is written as "needsAction", the word Google uses for an unanswered
  // invitation. A comment appears only for the attendee who has one.
  EXPECT_EQ(written["attendees"], Platform::parseJson(R"([
      {"email":"bo@x.com","displayName":"Bo","comment":"on my way","self":false,"responseStatus":"needsAction"},
      {"email":"ann@x.com","displayName":"Ann","self":true,"responseStatus":"declined"}])"));
  // The organizer was given a comment and a response, and neither is written.
  EXPECT_EQ(written["organizer"], Platform::parseJson(R"({"email":"org@x.com","displayName":"Org","self":false})"));
  EXPECT_EQ(written["recurrence"], Platform::parseJson(R"(["RRULE:FREQ=DAILY;COUNT=3"])"));
  EXPECT_EQ(written["recurringEventId"], "s1");
  // Written as a time although the instant is an anchor and the event is marked all-day, in line
  // with the start of an out-of-office event, which is timed as well.
  EXPECT_EQ(written["originalStartTime"], Platform::parseJson(R"({"dateTime":"2024-06-10T12:00:00Z"})"));
  EXPECT_EQ(written["hangoutLink"], "https://meet.google.com/abc");
  EXPECT_EQ(written["transparency"], "opaque");
  // No decline mode was set on the event, so the properties say "declineNone" explicitly instead
  // of leaving the mode out.
  EXPECT_EQ(written["outOfOfficeProperties"], Platform::parseJson(R"({"autoDeclineMode":"declineNone"})"));
  EXPECT_FALSE(written.contains("focusTimeProperties"));
  EXPECT_TRUE(written["start"].contains("dateTime"));  // out of office is never written as dates

  full.type = ZelCore::EventType::focusTime;
  full.autoDeclineMode = ZelCore::EventAutoDeclineMode::declineOnlyNewConflictingInvitations;
  const auto focus = EventUtils::makeGoogleEvent(full).json();
  // Focus time has its own properties object, with the chat status beside the mode. The object for
  // out of office is gone, so only the one that belongs to the type is sent.
  EXPECT_EQ(focus["focusTimeProperties"], Platform::parseJson(
      R"({"autoDeclineMode":"declineOnlyNewConflictingInvitations","chatStatus":"doNotDisturb"})"));
  EXPECT_FALSE(focus.contains("outOfOfficeProperties"));
  // An empty list of rules must behave like none: the key is left out, not written as an empty
  // array.
  full.recurrence = std::vector<std::string>{};
  full.type = ZelCore::EventType::birthday;
  const auto birthday = EventUtils::makeGoogleEvent(full).json();
  EXPECT_FALSE(birthday.contains("recurrence"));
  EXPECT_FALSE(birthday.contains("transparency"));
  // Unlike the two types before it, a birthday marked all-day is written with dates. The zone is
  // sent along with the date, and there is no time beside it.
  EXPECT_EQ(birthday["start"]["date"], "2024-06-10");
  EXPECT_EQ(birthday["start"]["timeZone"], "Europe/Berlin");
  EXPECT_FALSE(birthday["start"].contains("dateTime"));
  // The event still carries its link, attendees and series at this point, and none of that may
  // bring in one of these keys. The meeting link, for instance, travels as "hangoutLink" and not
  // as conference data.
  for (const char* never : {"id", "iCalUID", "colorId", "guestsCanModify", "locked", "reminders", "conferenceData"}) {
    EXPECT_FALSE(birthday.contains(never)) << never;
  }
}

}  // namespace
}  // namespace Vorna
