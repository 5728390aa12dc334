#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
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

Date instant(const char* text) { return DateTimeText::readDateTime(text).value(); }

TEST(EventUtils, AllDayDatesAreAnchoredAtNoonUTC) {
  for (const CivilDate day : {CivilDate{2026, 1, 15}, CivilDate{1969, 12, 31}, CivilDate{2028, 2, 29}}) {
    const std::string text = DateTimeText::write(day);
    SCOPED_TRACE(text);
    EXPECT_EQ(DateTimeText::write(EventUtils::allDayAnchor(day)), text + "T12:00:00Z");
  }
}

TEST(EventUtils, AnInstantIsWrittenAsItsAnchorDayOrItsLocalDay) {
  struct Row {
    const char* zone;
    const char* name;
    const char* instant;
    CivilDate expected;
  };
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
  const auto moved = Platform::civilFromDays(Platform::daysFromCivil(day.year, day.month, day.day) + 3);
  const Date after = EventUtils::allDayAnchor(moved);
  EXPECT_EQ(DateTimeText::write(after), "2026-03-31T12:00:00Z");
  EXPECT_EQ(EventUtils::allDayDate(after, berlin), (CivilDate{2026, 3, 31}));
  EXPECT_EQ(EventUtils::allDayDate(after, TimeZone::fromIdentifier("Pacific/Kiritimati").value()), (CivilDate{2026, 3, 31}));
}

Platform::GoogleApi::Event googleEvent(const char* json) { return Platform::GoogleApi::Event::decode(Platform::parseJson(json)); }

TEST(EventUtils, GoogleEventsBecomeEventsOfTheirAccount) {
  const auto timed = EventUtils::makeEvent(googleEvent(R"({"id":"e1","iCalUID":"u1@google.com","summary":"Plan",
      "description":"Notes","location":"Room 2","status":"tentative","eventType":"focusTime",
      "recurringEventId":"s1","originalStartTime":{"dateTime":"2026-01-15T09:00:00Z"},
      "start":{"dateTime":"2026-01-15T10:00:00+01:00"},"end":{"dateTime":"2026-01-15T11:00:00+01:00"},
      "attendees":[{"email":"bo@x.com","displayName":"Bo","responseStatus":"accepted","self":true},{"email":"cy@x.com"}]})"),
                                           "work", "#112233", "ann@x.com");
  ASSERT_TRUE(timed.has_value());
  EXPECT_EQ(timed->id, "e1");
  EXPECT_EQ(timed->eventID, "u1@google.com");
  EXPECT_EQ(timed->calendarID, "work");
  EXPECT_EQ(timed->color, "#112233");
  EXPECT_EQ(timed->source, ZelCore::CalendarSource::googleCalendar("ann@x.com"));
  EXPECT_EQ(timed->title, "Plan");
  EXPECT_EQ(timed->notes, "Notes");
  EXPECT_EQ(timed->location, "Room 2");
  EXPECT_EQ(timed->startDate, instant("2026-01-15T09:00:00Z"));
  EXPECT_EQ(timed->endDate, instant("2026-01-15T10:00:00Z"));
  EXPECT_FALSE(timed->isAllDay);
  EXPECT_EQ(timed->status, ZelCore::EventStatus::tentative);
  EXPECT_EQ(timed->type, ZelCore::EventType::focusTime);
  EXPECT_EQ(timed->recurringEventId, "s1");
  EXPECT_EQ(timed->originalStartTime, instant("2026-01-15T09:00:00Z"));
  EXPECT_EQ(timed->attendees,
            (std::vector<ZelCore::Participant>{
                {std::nullopt, std::nullopt, "Bo", "bo@x.com", true, ZelCore::ResponseStatus::accepted},
                {std::nullopt, std::nullopt, "cy@x.com", "cy@x.com", false, ZelCore::ResponseStatus::none}}));

  const auto allDay = EventUtils::makeEvent(
      googleEvent(R"({"id":"e2","start":{"date":"2026-01-15"},"end":{"date":"2026-01-16"}})"), "work", "#fff", "ann@x.com");
  ASSERT_TRUE(allDay.has_value());
  EXPECT_EQ(allDay->eventID, "e2");
  EXPECT_TRUE(allDay->isAllDay);
  EXPECT_EQ(allDay->startDate, EventUtils::allDayAnchor({2026, 1, 15}));
  EXPECT_EQ(allDay->endDate, EventUtils::allDayAnchor({2026, 1, 16}));

  for (const char* unreadable : {R"({"id":"e3","start":{"date":"2026-01-15"}})", R"({"id":"e4","start":{},"end":{}})",
                                 R"({"start":{"date":"2026-01-15"},"end":{"date":"2026-01-16"}})"}) {
    SCOPED_TRACE(unreadable);
    EXPECT_FALSE(EventUtils::makeEvent(googleEvent(unreadable), "work", "#fff", "ann@x.com").has_value());
  }
}

TEST(EventUtils, EventColourFallsFromEventToCalendarToAccent) {
  GoogleCalendarColors palette;
  palette.event["5"] = {"#fbd75b", "#1d1d1d"};
  palette.calendar["2"] = {"#d06b64", "#1d1d1d"};
  const auto calendar = Platform::GoogleApi::CalendarListEntry::decode(Platform::parseJson(R"({"id":"c","colorId":"2"})"));
  const auto unknownCalendar = Platform::GoogleApi::CalendarListEntry::decode(Platform::parseJson(R"({"id":"c","colorId":"9"})"));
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
  const std::vector<Row> rows{
      {"video entry point, any case", R"({"id":"e","hangoutLink":"https://meet.google.com/h",
          "conferenceData":{"entryPoints":[{"entryPointType":"phone","uri":"tel:+1"},{"entryPointType":"VIDEO","uri":"https://meet.google.com/v"}]}})",
       "https://meet.google.com/v"},
      {"hangout link without a video entry", R"({"id":"e","hangoutLink":"https://meet.google.com/h",
          "conferenceData":{"entryPoints":[{"entryPointType":"phone","uri":"tel:+1"}]}})", "https://meet.google.com/h"},
      {"nothing", R"({"id":"e","location":"https://zoom.us/j/1"})", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(EventUtils::conferenceURL(googleEvent(row.json)), row.expected);
  }
}

TEST(EventUtils, NotesCarryOneVideoCallLine) {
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
      {"every listed service", "https://teams.live.com/x\nwebex.com/m\ndiscord.gg/a\njoin.skype.com/b\nfacetime.apple.com/c\nkeep",
       std::nullopt, "keep"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(EventUtils::notesWithVideoCallLine(row.notes, row.link), row.expected);
  }
}

}  // namespace
}  // namespace Vorna
