/*
 * Fills a fake Google server with accounts, calendars, events and people, laid out relative to the
 * moment passed in. seed() first makes sure the accounts exist, then creates and shares the
 * calendars, and only then hands the calendar and people services to the three seeding helpers.
 * Events are built as Calendar API JSON by timed() and allDay(), extended in place with
 * type-specific fields, and stored with addEvent(). Everything is placed in UTC from the midnight
 * that starts the current day, except the meeting due in two minutes.
 */
#include "platform/GoogleTestServer/GoogleTestSample.hpp"

#include <array>
#include <cmath>
#include <string>

#include "platform/Base/Json.hpp"
#include "platform/GoogleApi/DateTimeText.hpp"
#include "platform/GoogleTestServer/GoogleTestCalendarService.hpp"
#include "platform/GoogleTestServer/GoogleTestPeopleService.hpp"
#include "platform/GoogleTestServer/GoogleTestSeries.hpp"
#include "platform/GoogleTestServer/GoogleTestServer.hpp"

namespace Platform {
namespace {

using GoogleApi::DateTimeText;

constexpr double hour = 3600.0;
constexpr double oneDay = 86400.0;

const std::array<const char*, 12> titles = {
    "Design review", "1:1 with Sam", "Planning",    "Customer call", "Lunch with Priya", "Budget check-in",
    "Interviews",    "Code review",  "Retro",       "Roadmap",       "Support rotation", "Product demo"};

// A timed event body in UTC; hours may be fractional, so 0.5 from 09:00 ends at 09:30.
Json timed(Date start, double hours, std::string summary) {
  return Json{{"summary", std::move(summary)},
              {"start", Json{{"dateTime", DateTimeText::write(start)}, {"timeZone", "UTC"}}},
              {"end", Json{{"dateTime", DateTimeText::write(start.addingTimeInterval(hours * hour))}, {"timeZone", "UTC"}}}};
}

// The end date is exclusive, as in Google's API: one day from 10 May ends on 11 May, and three
// days end on 13 May.
Json allDay(Date first, int days, std::string summary) {
  return Json{{"summary", std::move(summary)},
              {"start", Json{{"date", DateTimeText::write(GoogleTestSeries::utcDay(first))}}},
              {"end", Json{{"date", DateTimeText::write(GoogleTestSeries::utcDay(first.addingTimeInterval(days * oneDay)))}}}};
}

// One code serves for the link, its label and the conference id. The caller sets hangoutLink
// itself and must use the same code.
Json meetingData(const std::string& code) {
  const std::string uri = "https://meet.google.com/" + code;
  return Json{{"entryPoints", Json::array({Json{{"entryPointType", "video"}, {"uri", uri}, {"label", "meet.google.com/" + code}}})},
              {"conferenceSolution", Json{{"key", Json{{"type", "hangoutsMeet"}}}, {"name", "Google Meet"}}},
              {"conferenceId", code}};
}

// Walks 91 days, from 30 back to 60 ahead, for the regular pattern, then adds the one-off events
// that show a special case each.
void seedPrimary(GoogleTestCalendarService& calendar, Date now, Date today) {
  const std::string primary(GoogleTestSample::account);
  const std::string work(GoogleTestSample::workCalendar);
  // Counts weekday meetings only and is raised three times a weekday, so index % 3 is also the
  // slot within the day.
  int index = 0;
  for (int offset = -30; offset <= 60; ++offset) {
    const Date midnight = today.addingTimeInterval(offset * oneDay);
    // 2001-01-01, the reference date, was a Monday.
    const auto weekday = static_cast<int>(std::fmod(std::floor(midnight.timeIntervalSinceReferenceDate() / oneDay), 7.0) + 7) % 7;
    // 0 is Monday, so 5 and 6 are the weekend. Adding 7 before the last remainder keeps days
    // before the reference date in range: day -1 gives -1, then 6, a Sunday.
    if (weekday >= 5) {
      // Saturday and Sunday have neighbouring offsets, so just one of the two is even and gets the
      // climb.
      if (offset % 2 == 0) calendar.addEvent(primary, timed(midnight.addingTimeInterval(11 * hour), 2, "Climbing"));
      continue;
    }
    for (const double start : {9.0, 11.5, 14.0}) {
      // Slots 0 and 1 go to the primary calendar for 0.5 and 1 hour; slot 2, at 14:00, goes to the
      // work calendar for 1.5 hours.
      const std::string& target = index % 3 == 2 ? work : primary;
      calendar.addEvent(target, timed(midnight.addingTimeInterval(start * hour), 0.5 + (index % 3) * 0.5,
                                      titles[static_cast<std::size_t>(index) % titles.size()]));
      ++index;
    }
    if (weekday == 0) {
      Json location = allDay(midnight, 1, "Home");
      location["eventType"] = "workingLocation";
      location["transparency"] = "transparent";
      location["visibility"] = "public";
      location["workingLocationProperties"] = Json{{"type", "homeOffice"}, {"homeOffice", Json::object()}};
      calendar.addEvent(primary, location);
    }
    // Wednesday, 15:30 to 17:30, so it starts as the 14:00 work meeting ends.
    if (weekday == 2) {
      Json focus = timed(midnight.addingTimeInterval(15.5 * hour), 2, "Focus time");
      focus["eventType"] = "focusTime";
      focus["transparency"] = "opaque";
      focus["focusTimeProperties"] =
          Json{{"autoDeclineMode", "declineOnlyNewConflictingInvitations"}, {"chatStatus", "doNotDisturb"}};
      calendar.addEvent(primary, focus);
    }
    if (offset % 5 == 0) calendar.addEvent(primary, allDay(midnight, 1, "Release day"));
    // Matches offsets 3, 17, 31, 45 and 59 only, as C++ gives a negative offset no positive
    // remainder. They are whole fortnights apart and share a weekday, so either all are added or,
    // on a weekend, none.
    if (offset % 14 == 3) calendar.addEvent(work, allDay(midnight, 3, "Offsite"));
  }

  // A weekly series from four weeks back, its third instance moved and its fifth deleted.
  const Date seriesStart = today.addingTimeInterval(-28 * oneDay + 10 * hour);
  Json series = timed(seriesStart, 1, "Team sync");
  // A fixed id, because the two exceptions below have to name their series and derive their own
  // ids from it.
  series["id"] = "teamsync";
  series["recurrence"] = Json::array({"RRULE:FREQ=WEEKLY;COUNT=13"});
  calendar.addEvent(primary, series);
  const Date third = seriesStart.addingTimeInterval(14 * oneDay);
  Json moved = timed(third.addingTimeInterval(4 * hour), 1, "Team sync (moved)");
  // Must be the id expand() gives the instance at its original start, not at the moved one;
  // otherwise the exception names no instance of the series.
  moved["id"] = GoogleTestSeries::instanceId("teamsync", third, false);
  moved["recurringEventId"] = "teamsync";
  moved["originalStartTime"] = Json{{"dateTime", DateTimeText::write(third)}, {"timeZone", "UTC"}};
  calendar.addEvent(primary, moved);
  // Four weeks after the start, which is today at 10:00, so the gap shows in the current day.
  const Date fifth = seriesStart.addingTimeInterval(28 * oneDay);
  calendar.addEvent(primary, Json{{"id", GoogleTestSeries::instanceId("teamsync", fifth, false)},
                                  {"status", "cancelled"},
                                  {"recurringEventId", "teamsync"},
                                  {"originalStartTime", Json{{"dateTime", DateTimeText::write(fifth)}, {"timeZone", "UTC"}}}});

  Json away = timed(today.addingTimeInterval(20 * oneDay), 72, "Out of office");
  away["eventType"] = "outOfOffice";
  away["transparency"] = "opaque";
  away["outOfOfficeProperties"] = Json{{"autoDeclineMode", "declineAllConflictingInvitations"}, {"declineMessage", "Away"}};
  calendar.addEvent(primary, away);

  Json birthday = allDay(today.addingTimeInterval(9 * oneDay), 1, "Sam's birthday");
  birthday["eventType"] = "birthday";
  // No COUNT or UNTIL: the rule never ends, and only the horizon or limit of an expansion stops
  // it.
  birthday["recurrence"] = Json::array({"RRULE:FREQ=YEARLY"});
  birthday["birthdayProperties"] = Json{{"type", "birthday"}};
  calendar.addEvent(primary, birthday);

  Json linked = timed(today.addingTimeInterval(2 * oneDay + 16 * hour), 1, "Vendor sync");
  linked["hangoutLink"] = "https://meet.google.com/smp-lnkd-one";
  linked["conferenceData"] = meetingData("smp-lnkd-one");
  calendar.addEvent(primary, linked);

  // Starts two minutes after now, with a meeting link: what a reminder and the join button show.
  Json soon = timed(now.addingTimeInterval(120), 0.5, "Standup");
  soon["hangoutLink"] = "https://meet.google.com/smp-soon-two";
  soon["conferenceData"] = meetingData("smp-soon-two");
  calendar.addEvent(primary, soon);

  Json allHands = timed(today.addingTimeInterval(6 * oneDay + 17 * hour), 1, "All hands");
  Json attendees = Json::array();
  // The account itself is the first attendee, and the loop adds 29 more to make 30.
  attendees.push_back(Json{{"email", primary}, {"self", true}, {"responseStatus", "needsAction"}});
  for (int i = 1; i < 30; ++i) {
    Json attendee = Json{{"email", "person" + std::to_string(i) + "@example.com"}};
    if (i % 3 != 0) attendee["displayName"] = "Person " + std::to_string(i);
    static constexpr std::array<const char*, 4> answers = {"accepted", "declined", "tentative", "needsAction"};
    // Cycles through the four answers, starting with "declined" for guest 1, as 1 % 4 is 1.
    attendee["responseStatus"] = answers[static_cast<std::size_t>(i) % answers.size()];
    if (i == 7) attendee["comment"] = "Joining late";
    attendees.push_back(std::move(attendee));
  }
  allHands["attendees"] = std::move(attendees);
  allHands["organizer"] = Json{{"email", "person1@example.com"}, {"displayName", "Person 1"}};
  calendar.addEvent(primary, allHands);
}

void seedOthers(GoogleTestCalendarService& calendar, Date today) {
  const std::string team(GoogleTestSample::teamCalendar);
  for (int i = 0; i < 10; ++i) {
    calendar.addEvent(team, timed(today.addingTimeInterval((i * 5 - 20) * oneDay + 13 * hour), 1, "Team event " + std::to_string(i + 1)));
  }
  const std::string holidays(GoogleTestSample::holidayCalendar);
  calendar.addEvent(holidays, allDay(today.addingTimeInterval(12 * oneDay), 1, "Founders' Day"));
  calendar.addEvent(holidays, allDay(today.addingTimeInterval(40 * oneDay), 2, "Spring Holiday"));
  const std::array<std::string_view, 3> colleagues = {GoogleTestSample::readerColleague, GoogleTestSample::freeBusyColleague,
                                                      GoogleTestSample::privateColleague};
  for (const std::string_view colleague : colleagues) {
    for (int i = 0; i < 15; ++i) {
      // Every second day from 10 back to 18 ahead, starting between 09:00 and 14:00 as i % 6 runs
      // from 0 to 5.
      calendar.addEvent(std::string(colleague),
                        timed(today.addingTimeInterval((i * 2 - 10) * oneDay + (9 + i % 6) * hour), 1, "Busy with " + std::to_string(i)));
    }
  }
}

// The contacts cover each mix of name and photo: both, name only, photo only and neither.
void seedPeople(GoogleTestPeopleService& people) {
  const std::string account(GoogleTestSample::account);
  people.addContact(account, {"Sam Rivera", "sam@example.com", "https://photos.invalid/sam.png"});
  people.addContact(account, {"Priya Natarajan", "priya@example.com", ""});
  people.addContact(account, {"", "no.name@example.com", "https://photos.invalid/noname.png"});
  people.addContact(account, {"", "bare@example.com", ""});
  people.addContact(account, {"Grace Hopper", "grace@example.com", ""});
  people.addOtherContact(account, {"Alex Kim", "alex@example.com", ""});
  people.addOtherContact(account, {"", "once.emailed@example.com", ""});
  people.addDirectoryPerson("example.com", {"Reader Colleague", std::string(GoogleTestSample::readerColleague), ""});
  people.addDirectoryPerson("example.com", {"Busy Colleague", std::string(GoogleTestSample::freeBusyColleague), ""});
  people.addDirectoryPerson("example.com", {"Private Colleague", std::string(GoogleTestSample::privateColleague), ""});
}

}  // namespace

void GoogleTestSample::seed(GoogleTestServer& server, Date now) {
  const std::string primary(account);
  for (const std::string_view email : {account, readerColleague, freeBusyColleague, privateColleague}) {
    // An account added earlier is left as it is, since addAccount() would replace it.
    if (!server.account(email)) {
      // With no grants list the consent screen grants every scope asked for.
      server.addAccount({.email = std::string(email), .sub = "", .grants = std::nullopt, .domainAccount = true});
    }
  }
  GoogleTestCalendarService& calendar = server.calendar();
  calendar.addCalendar(primary, {.id = "", .summary = primary, .colorId = "1", .timeZone = "UTC", .description = ""}, true);
  calendar.addCalendar(primary, {.id = std::string(workCalendar), .summary = "Work", .colorId = "8", .timeZone = "UTC",
                                 .description = "Shared with the team"});
  calendar.addCalendar(std::string(readerColleague),
                       {.id = std::string(teamCalendar), .summary = "Team (read-only)", .colorId = "5", .timeZone = "UTC",
                        .description = ""});
  calendar.listCalendar(primary, std::string(teamCalendar), "reader");
  calendar.addCalendar(std::string(readerColleague),
                       {.id = std::string(holidayCalendar), .summary = "Holidays", .colorId = "10", .timeZone = "UTC",
                        .description = "Public holidays"});
  calendar.listCalendar(primary, std::string(holidayCalendar), "reader");
  for (const std::string_view colleague : {readerColleague, freeBusyColleague, privateColleague}) {
    calendar.addCalendar(std::string(colleague),
                         {.id = "", .summary = std::string(colleague), .colorId = "2", .timeZone = "UTC", .description = ""},
                         true);
  }
  // The private colleague gets no share, which is the third case next to reader and free/busy.
  calendar.shareCalendar(std::string(readerColleague), primary, "reader");
  calendar.shareCalendar(std::string(freeBusyColleague), primary, "freeBusyReader");

  // Floor to a whole day since the reference date, itself a midnight in UTC, gives the latest UTC
  // midnight not after `now`.
  const Date today(std::floor(now.timeIntervalSinceReferenceDate() / oneDay) * oneDay);
  seedPrimary(calendar, now, today);
  seedOthers(calendar, today);
  seedPeople(server.people());
}

}  // namespace Platform
