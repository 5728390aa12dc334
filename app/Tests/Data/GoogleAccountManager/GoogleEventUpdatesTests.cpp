#include <gmock/gmock.h>

#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Tests/Data/Calendar/CalendarTestSupport.hpp"
#include "app/Tests/Data/GoogleAccountManager/GoogleAccountTestSupport.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/GoogleApi/DateTimeText.hpp"
#include "platform/GoogleApi/JsonPatch.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna::EventUpdatesTesting {
namespace {

using Field = GoogleCalendarEventField;
using Platform::GoogleApi::Event;
using ZelCore::ResponseStatus;

// 2026-12-15 22:30 UTC: already the 15th's late evening in New York, still the 15th in Berlin.
constexpr double evening = 819'066'600.0;

// The JSON is parsed and decoded as a Calendar reply would be, so a row can leave out fields, or
// hold nothing at all as `{}` does.
Event googleEvent(const char* json) { return Event::decode(Platform::parseJson(json)); }
// Both sides are compared as parsed values, not as text, so the spacing of the expected literal
// does not matter.
bool sameJson(const Platform::Json& value, const char* expected) {
  return Platform::GoogleApi::JsonPatch::sameValue(value, Platform::parseJson(expected));
}

// Each test pairs a Google event decoded from JSON with a local copy in the shared "allEvents",
// then passes both through applyEventUpdates. That call changes the given event in place and finds
// the local copy by its id, so the id shown and the id passed must match.
class GoogleEventUpdatesTest : public GoogleAccountTesting::GoogleAccountTest {
 protected:
  // All-day dates depend on the process time zone, so it is pinned to Berlin instead of taken from
  // the machine. The fixture's clock is set to the same instant that show() gives its events.
  GoogleEventUpdatesTest() {
    Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier("Europe/Berlin"));
    *seconds = evening;
  }
  // The zone is process-wide, so without this reset Berlin would leak into later tests of the same
  // run.
  ~GoogleEventUpdatesTest() override { Platform::TimeZone::setProcessDefault(std::nullopt); }

  // Upserting under the lock replaces a copy left by an earlier row or test, so each caller starts
  // from known values. The only attendee is the user, still at needsAction, so that a changed
  // answer can be seen.
  static ZelCore::Event show(const std::string& id) {
    auto local = CalendarTesting::event(id, id, Platform::Date(evening));
    local.attendees = {ZelCore::Participant(std::nullopt, std::nullopt, "Ada", "ada@example.com", true, ResponseStatus::needsAction)};
    Platform::Shared(SharedKeys::allEvents).withLock([&](auto& events) { events.upsert(local); });
    return local;
  }
  // The result of find is dereferenced unchecked, so the id must have been passed to show() first.
  static ZelCore::Event shown(const std::string& id) { return *Platform::Shared(SharedKeys::allEvents).value().find(id); }
};

// Covers how a new instant is written into a bound: a timed bound keeps its own zone or gains the
// user's, while an all-day bound becomes a date.
TEST_F(GoogleEventUpdatesTest, BoundsKeepTheirZoneAndAllDayDatesAreTheUsersDays) {
  // This instant is 23:30 on the 15th in Berlin, half an hour before the user's next day, so a
  // zone mix-up would show as a wrong date.
  const Platform::Date at(evening);
  struct Row {
    const char* name;
    const char* event;
    std::vector<GoogleCalendarEventField> changes;
    const char* start;
    const char* end;
  };
  // In the "made all-day" row the event's zone is Tokyo, where 22:30 UTC is already 07:30 on the
  // 16th. The expected date is still the 15th, because the day is taken in the user's zone while
  // the timeZone text is kept. In the rows that change one bound, the other must come out
  // untouched.
  const Row rows[] = {
      {"a timed start keeps its zone",
       R"({"start":{"dateTime":"2026-12-01T10:00:00Z","timeZone":"America/New_York"},"end":{"dateTime":"2026-12-01T11:00:00Z"}})",
       {{Field::StartDate{at}}}, R"({"dateTime":"2026-12-15T22:30:00Z","timeZone":"America/New_York"})",
       R"({"dateTime":"2026-12-01T11:00:00Z"})"},
      {"a timed end without one gets the user's",
       R"({"start":{"dateTime":"2026-12-01T10:00:00Z"},"end":{"dateTime":"2026-12-01T11:00:00Z"}})",
       {{Field::EndDate{at}}}, R"({"dateTime":"2026-12-01T10:00:00Z"})",
       R"({"dateTime":"2026-12-15T22:30:00Z","timeZone":"Europe/Berlin"})"},
      {"an all-day start takes the user's day", R"({"start":{"date":"2026-12-01"},"end":{"date":"2026-12-02"}})",
       {{Field::StartDate{at}}}, R"({"date":"2026-12-15"})", R"({"date":"2026-12-02"})"},
      {"an anchor stays on its own day", R"({"start":{"date":"2026-12-01"},"end":{"date":"2026-12-02"}})",
       {{Field::EndDate{CalendarTesting::utc(2026, 12, 20, 12)}}}, R"({"date":"2026-12-01"})", R"({"date":"2026-12-20"})"},
      {"made all-day", R"({"start":{"dateTime":"2026-12-15T22:30:00Z","timeZone":"Asia/Tokyo"},"end":{"dateTime":"2026-12-15T22:45:00Z"}})",
       {{Field::IsAllDay{true}}}, R"({"date":"2026-12-15","timeZone":"Asia/Tokyo"})", R"({"date":"2026-12-15"})"},
      {"focus time stays timed",
       R"({"eventType":"focusTime","start":{"dateTime":"2026-12-01T10:00:00Z"},"end":{"dateTime":"2026-12-01T11:00:00Z"}})",
       {{Field::IsAllDay{true}}}, R"({"dateTime":"2026-12-01T10:00:00Z","timeZone":"Europe/Berlin"})",
       R"({"dateTime":"2026-12-01T11:00:00Z","timeZone":"Europe/Berlin"})"},
      {"no bounds at all", R"({})", {{Field::IsAllDay{false}}}, R"({"dateTime":"2026-12-15T22:30:00Z","timeZone":"Europe/Berlin"})",
       R"({"dateTime":"2026-12-15T22:30:00Z","timeZone":"Europe/Berlin"})"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row needs a fresh local copy, because the call below also changes the flag and dates of
    // "b1".
    show("b1");
    Event event = googleEvent(row.event);
    GoogleAccountManager::applyEventUpdates(event, "b1", row.changes);
    EXPECT_TRUE(sameJson(event.json()["start"], row.start)) << event.json()["start"].dump();
    EXPECT_TRUE(sameJson(event.json()["end"], row.end)) << event.json()["end"].dump();
  }
  // The local copy takes the flag even for a status event.
  EXPECT_FALSE(shown("b1").isAllDay);
  // The last row left the local flag false, so the true expected below can only come from this
  // call. The Google event has no bounds here and its type keeps it timed.
  Event focus = googleEvent(R"({"eventType":"focusTime"})");
  GoogleAccountManager::applyEventUpdates(focus, "b1", {{Field::IsAllDay{true}}});
  EXPECT_TRUE(shown("b1").isAllDay);
}

// A timed event made all-day, as the editor's switch and the week grid send it (the flag, then
// the anchors of the local days), keeps its local date in every zone, also where a local midnight
// falls on an anchor's instant.
TEST_F(GoogleEventUpdatesTest, MadeAllDayItKeepsItsLocalDateEastOfUTCPlusTwelve) {
  // Auckland and Fiji are at UTC+12 in June, so their midnight of the 10th is 12:00 UTC on the
  // 9th. That is also the hour of the noon anchor used in the test above, and reading the midnight
  // as an anchor would give the 9th. Kiritimati, at UTC+14, lies beyond that point and Berlin well
  // before it.
  struct Row {
    const char* zone;
    const char* localMidnight;  // of 10 June 2024, the event's start
  };
  const Row rows[] = {
      {"Europe/Berlin", "2024-06-09T22:00:00Z"},
      {"Pacific/Auckland", "2024-06-09T12:00:00Z"},
      {"Pacific/Fiji", "2024-06-09T12:00:00Z"},
      {"Pacific/Kiritimati", "2024-06-09T10:00:00Z"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.zone);
    // The zone must change before current() is read, since both the anchors below and
    // applyEventUpdates work from the process default.
    Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier(row.zone));
    const Platform::TimeZone zone = Platform::TimeZone::current();
    const Platform::Date midnight = *Platform::GoogleApi::DateTimeText::readDateTime(row.localMidnight);
    const std::string start = Platform::GoogleApi::DateTimeText::write(midnight);
    const std::string end = Platform::GoogleApi::DateTimeText::write(midnight.addingTimeInterval(3600));
    // The flag must give the right day alone, from the timed start, and also when the anchors
    // follow it in the same list of changes.
    for (const bool withDates : {false, true}) {
      SCOPED_TRACE(withDates ? "the flag and the days" : "the flag alone");
      show("b1");
      Event event = googleEvent(("{\"start\":{\"dateTime\":\"" + start + "\"},\"end\":{\"dateTime\":\"" + end + "\"}}").c_str());
      std::vector<GoogleCalendarEventField> changes{{Field::IsAllDay{true}}};
      if (withDates) {
        changes.push_back({Field::StartDate{EventUtils::anchorOfLocalDay(midnight, zone)}});
        // No zone in the table changes its clocks on 10 June, so 86400 seconds after midnight is
        // exactly the midnight of the 11th.
        changes.push_back({Field::EndDate{EventUtils::anchorOfLocalDay(midnight.addingTimeInterval(86400), zone)}});
      }
      GoogleAccountManager::applyEventUpdates(event, "b1", changes);
      EXPECT_EQ(event.start()->date(), (Platform::CivilDate{2024, 6, 10})) << event.json().dump();
      // An all-day end in Google Calendar is exclusive, so a single day on the 10th ends on the
      // 11th.
      if (withDates) EXPECT_EQ(event.end()->date(), (Platform::CivilDate{2024, 6, 11}));
    }
  }
  // The loop leaves the zone of its last row in place, so the fixture's own is put back.
  Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier("Europe/Berlin"));
}

TEST_F(GoogleEventUpdatesTest, TextsPeopleAndTheMeetingLineReachBothCopies) {
  show("t1");
  Event event = googleEvent(R"({"summary":"Old","description":"Agenda\nhttps://zoom.us/j/1","recurrence":["RRULE:FREQ=DAILY"],
      "attendees":[{"email":"ada@example.com","self":true,"responseStatus":"accepted"},{"email":"bob@example.com","responseStatus":"declined"}]})");

  // Changes are applied in list order, so of the two summaries the later one, "Newer", stays. The
  // empty recurrence removes the key altogether, and a link of nullopt takes the meeting line out
  // of the description while "Agenda" remains.
  GoogleAccountManager::applyEventUpdates(
      event, "t1",
      {{Field::Summary{"New"}}, {Field::Location{"Room 4"}}, {Field::Status{"tentative"}},
       {Field::AttendeeResponseStatus{ResponseStatus::none}}, {Field::ConferenceLink{std::nullopt}},
       {Field::Recurrence{{}}}, {Field::Summary{"Newer"}}});

  const Platform::Json& json = event.json();
  EXPECT_EQ(json["summary"], "Newer");
  EXPECT_EQ(json["location"], "Room 4");
  EXPECT_EQ(json["status"], "tentative");
  // Only the attendee marked self takes the new answer; Bob's stays declined. A lone response
  // change writes "none" as it is, whereas a whole attendee list, further down, writes the same
  // status as "needsAction".
  EXPECT_EQ(json["attendees"][0]["responseStatus"], "none");
  EXPECT_EQ(json["attendees"][1]["responseStatus"], "declined");
  EXPECT_EQ(json["description"], "Agenda");
  EXPECT_FALSE(json.contains("recurrence"));
  // The local copy must follow the Google event, including the notes left after the meeting line
  // was cut.
  const auto local = shown("t1");
  EXPECT_EQ(local.title, "Newer");
  EXPECT_EQ(local.location, "Room 4");
  EXPECT_EQ(local.notes, "Agenda");
  EXPECT_EQ(local.url, std::nullopt);
  EXPECT_EQ(local.attendees[0].status, ResponseStatus::none);

  // Without a self attendee Google's list stays; the local one still answers. Given people go whole.
  Event other = googleEvent(R"({"attendees":[{"email":"bob@example.com","responseStatus":"accepted"}]})");
  GoogleAccountManager::applyEventUpdates(other, "t1", {{Field::AttendeeResponseStatus{ResponseStatus::tentative}}});
  EXPECT_EQ(other.json()["attendees"][0]["responseStatus"], "accepted");
  EXPECT_EQ(shown("t1").attendees[0].status, ResponseStatus::tentative);
  // A given list replaces the old one instead of merging with it: Bob disappears from Google's
  // side and Ada from the local one.
  GoogleAccountManager::applyEventUpdates(
      other, "t1",
      {{Field::Attendees{{ZelCore::Participant(std::nullopt, "late", "Carol", "carol@example.com", false, ResponseStatus::none)}}}});
  EXPECT_TRUE(sameJson(other.json()["attendees"],
      R"([{"email":"carol@example.com","displayName":"Carol","comment":"late","self":false,"responseStatus":"needsAction"}])"))
      << other.json()["attendees"].dump();
  EXPECT_EQ(shown("t1").attendees[0].email(), "carol@example.com");

  // A link is put in its own line; an event "allEvents" does not hold changes only on Google's side.
  Event linked = googleEvent(R"({"description":"Agenda"})");
  // The description comes after the link and overwrites the text the link was put into, so only
  // "x" is left. The notes of "t1" show that an unknown id does not touch another local event.
  GoogleAccountManager::applyEventUpdates(linked, "absent",
                                          {{Field::ConferenceLink{"https://meet.google.com/abc"}}, {Field::Description{"x"}}});
  EXPECT_EQ(linked.description(), "x");
  EXPECT_EQ(shown("t1").notes, "Agenda");
}

TEST_F(GoogleEventUpdatesTest, StatusEventsCarryTheirDecliningOnlyWhenTheyAreOne) {
  struct Row {
    ZelCore::EventType type;
    const char* expected;
  };
  // A status type makes the event opaque and writes its own properties object; focus time also
  // sets the chat status. The default type has neither object and stays transparent.
  const Row rows[] = {
      {ZelCore::EventType::focusTime,
       R"({"transparency":"opaque","eventType":"focusTime","focusTimeProperties":{"autoDeclineMode":"declineAllConflictingInvitations","chatStatus":"doNotDisturb"}})"},
      {ZelCore::EventType::outOfOffice,
       R"({"transparency":"opaque","eventType":"outOfOffice","outOfOfficeProperties":{"autoDeclineMode":"declineAllConflictingInvitations"}})"},
      {ZelCore::EventType::defaultEvent, R"({"transparency":"transparent","eventType":"default"})"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ZelCore::rawValue(row.type));
    show("s1");
    // The event starts with the properties of both status types, so each row also shows that those
    // not belonging to the new type are removed and old values are overwritten.
    Event event = googleEvent(R"({"transparency":"transparent","outOfOfficeProperties":{"autoDeclineMode":"declineNone"},
                                  "focusTimeProperties":{"chatStatus":"available"}})");
    GoogleAccountManager::applyEventUpdates(
        event, "s1", {{Field::StatusEventProperties{row.type, ZelCore::EventAutoDeclineMode::declineAllConflictingInvitations}}});
    EXPECT_TRUE(sameJson(event.json(), row.expected)) << event.json().dump();
    EXPECT_EQ(shown("s1").type, row.type);
    // The local copy stores the given mode for the default type too, although Google's event then
    // carries no decline mode.
    EXPECT_EQ(shown("s1").autoDeclineMode, ZelCore::EventAutoDeclineMode::declineAllConflictingInvitations);
  }
}

}  // namespace
}  // namespace Vorna::EventUpdatesTesting
