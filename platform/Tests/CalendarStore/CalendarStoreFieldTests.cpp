/*
 * Checks how the store turns iCalendar text into event fields: texts, status, participants,
 * places, all-day spans, recurrence rules and time zones. The tests put .ics text into a named
 * calendar first and query the store afterwards. One test parses the same text again with libical
 * and takes the expected values from there; the others fetch an event by UID through only() and
 * compare it with values written out by hand. The local zone held by the fixture matters for
 * all-day events and for times whose zone cannot be resolved.
 */
#include <gtest/gtest.h>

#include <libical/ical.h>

#include "platform/Tests/CalendarStore/CalendarStoreFixture.hpp"

namespace Platform::Testing {
namespace {

// Builds a calendar holding one event from 10:00 to 11:00 UTC on 10 June 2024. END:VEVENT is
// appended straight after extra, so extra must be empty or consist of complete lines that each end
// in CRLF.
std::string single(const std::string& uid, const std::string& extra) {
  return calendarText("BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTART:20240610T100000Z\r\nDTEND:20240610T110000Z\r\n" +
                      extra + "END:VEVENT\r\n");
}

// Looks an event up by UID. EXPECT_TRUE does not stop the test, so a missing event is reported
// with its UID and a default StoreEvent is returned; the comparisons in the caller then run
// against that default. Callers that index into a list therefore assert its size first.
StoreEvent only(CalendarStoreTest& test, const std::string& uid) {
  const auto event = test.store().eventWithIdentifier(uid);
  EXPECT_TRUE(event.has_value()) << uid;
  return event.value_or(StoreEvent());
}

using CalendarStoreFieldTest = CalendarStoreTest;

// Each field comes from the first property of its kind, wherever it stands among the others and
// however often it is repeated: what the store shows equals what libical's own getters read.
TEST_F(CalendarStoreFieldTest, FieldsAreTheFirstPropertyOfEachKindAsLibicalReadsThem) {
  const std::string start = "DTSTART:20240610T100000Z\r\n";
  // Each body varies order or repetition. In the fifth, DTEND 12:00 stands before DTSTART and a
  // second DTEND of 13:00 follows, so the event ends at 12:00. In the sixth, the first DURATION
  // gives 10:00 + 45 minutes = 10:45, not 12:00. The last has two UIDs, of which first-uid counts.
  const std::string bodies[] = {
      "UID:a\r\n" + start + "DTEND:20240610T110000Z\r\nSUMMARY:First\r\nSUMMARY:Second\r\nLOCATION:Room A\r\n"
          "LOCATION:Room B\r\n",
      "UID:b\r\n" + start + "DESCRIPTION:one\r\nURL:https://a.example\r\nDESCRIPTION:two\r\nURL:https://b.example\r\n",
      "UID:c\r\n" + start + "STATUS:TENTATIVE\r\nSTATUS:CANCELLED\r\nORGANIZER:mailto:a@example.org\r\n"
          "ORGANIZER:mailto:b@example.org\r\n",
      "X-FOO:bar\r\nATTENDEE:mailto:c@example.org\r\nUID:d\r\n" + start + "SUMMARY:Late title\r\nGEO:1.5;2.5\r\n"
          "STATUS:CONFIRMED\r\n",
      "DTEND:20240610T120000Z\r\nSUMMARY:Ends first\r\nUID:e\r\n" + start + "DTEND:20240610T130000Z\r\n",
      "UID:f\r\n" + start + "DURATION:PT45M\r\nDURATION:PT2H\r\nLOCATION:\r\n",
      "UID:first-uid\r\nSUMMARY:Two UIDs\r\n" + start + "UID:second-uid\r\nDESCRIPTION:notes\r\n",
  };
  // Every body gets its own calendar, f0, f1 and so on, so the event can later be found by
  // calendar and date range without relying on its UID, which is itself under test.
  for (std::size_t index = 0; index < std::size(bodies); ++index) {
    put("f" + std::to_string(index), "item.ics", calendarText("BEGIN:VEVENT\r\n" + bodies[index] + "END:VEVENT\r\n"));
  }
  // Gives the first property of a kind as text, or nullopt when it is absent or has no printable
  // value. The text is copied into a std::string because libical keeps ownership of the returned
  // buffer and may reuse it.
  const auto textOf = [](icalcomponent* event, icalproperty_kind kind) -> std::optional<std::string> {
    icalproperty* property = icalcomponent_get_first_property(event, kind);
    const char* value = property != nullptr ? icalproperty_get_value_as_string(property) : nullptr;
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  };
  for (std::size_t index = 0; index < std::size(bodies); ++index) {
    SCOPED_TRACE(bodies[index]);
    // Parses the same text that was put into the store, so both sides start from identical input.
    // event is a part of root and is not freed by itself; root has to live until the last
    // comparison has read from it.
    icalcomponent* root = icalparser_parse_string(calendarText("BEGIN:VEVENT\r\n" + bodies[index] + "END:VEVENT\r\n").c_str());
    icalcomponent* event = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT);
    // The identifier is the calendar name passed to put(). Inside this loop the vector hides the
    // helper function only().
    const std::vector<StoreCalendar> only{*store().calendarWithIdentifier("f" + std::to_string(index))};
    // The range covers the whole of June 2024, and every body starts on 10 June. Restricting the
    // query to one calendar is what makes exactly one result the right count.
    const auto found = store().eventsMatching(store().predicateForEvents(utc(2024, 6, 1), utc(2024, 7, 1), only));
    ASSERT_EQ(found.size(), 1U);
    const StoreEvent& shown = found.front();
    EXPECT_EQ(shown.calendarItemExternalIdentifier(), icalcomponent_get_uid(event));
    // The title is a plain string, so a missing SUMMARY reads as empty text. Notes, URL and
    // location are optional and stay nullopt instead.
    EXPECT_EQ(shown.title, icalcomponent_get_summary(event) != nullptr ? icalcomponent_get_summary(event) : "");
    EXPECT_EQ(shown.notes, textOf(event, ICAL_DESCRIPTION_PROPERTY));
    EXPECT_EQ(shown.url, textOf(event, ICAL_URL_PROPERTY));
    EXPECT_EQ(shown.location, textOf(event, ICAL_LOCATION_PROPERTY));
    EXPECT_EQ(shown.organizer() ? std::optional<std::string>(shown.organizer()->url) : std::nullopt,
              textOf(event, ICAL_ORGANIZER_PROPERTY));
    // Pairs libical's status constants with the store's own. When none of the three matches, as
    // for bodies without a STATUS line, the expected value stays none. The third body has
    // TENTATIVE before CANCELLED and so expects tentative.
    const std::pair<icalproperty_status, StoreEventStatus> statuses[] = {
        {ICAL_STATUS_TENTATIVE, StoreEventStatus::tentative},
        {ICAL_STATUS_CONFIRMED, StoreEventStatus::confirmed},
        {ICAL_STATUS_CANCELLED, StoreEventStatus::canceled}};
    StoreEventStatus status = StoreEventStatus::none;
    for (const auto& [written, read] : statuses) {
      if (icalcomponent_get_status(event) == written) status = read;
    }
    EXPECT_EQ(shown.status(), status);
    EXPECT_EQ(shown.startDate.timeIntervalSince1970(),
              static_cast<double>(icaltime_as_timet(icalcomponent_get_dtstart(event))));
    EXPECT_EQ(shown.endDate.timeIntervalSince1970(),
              static_cast<double>(icaltime_as_timet(icalcomponent_get_dtend(event))));
    icalcomponent_free(root);
  }
}

TEST_F(CalendarStoreFieldTest, StatusValues) {
  // The empty string adds no STATUS line at all, which must read as none rather than as confirmed.
  const std::pair<const char*, StoreEventStatus> cases[] = {{"STATUS:TENTATIVE\r\n", StoreEventStatus::tentative},
                                                            {"STATUS:CONFIRMED\r\n", StoreEventStatus::confirmed},
                                                            {"STATUS:CANCELLED\r\n", StoreEventStatus::canceled},
                                                            {"", StoreEventStatus::none}};
  for (std::size_t index = 0; index < std::size(cases); ++index) {
    put("cal", "s" + std::to_string(index) + ".ics", single("s" + std::to_string(index), cases[index].first));
  }
  for (std::size_t index = 0; index < std::size(cases); ++index) {
    SCOPED_TRACE(cases[index].first);
    EXPECT_EQ(only(*this, "s" + std::to_string(index)).status(), cases[index].second);
  }
}

TEST_F(CalendarStoreFieldTest, ParticipantsKeepAddressNameStatusAndOwner) {
  // The attendees cover the PARTSTAT values plus two special cases: no PARTSTAT, which reads as
  // pending just like NEEDS-ACTION, and the unrecognised X-PONDERING, which reads as unknown. The
  // first address has MAILTO as its local part and must come back unchanged, with only the scheme
  // in front of it.
  put("cal", "p.ics",
      single("p", "ORGANIZER;CN=Boss:mailto:boss@example.org\r\n"
                  "ATTENDEE:mailto:MAILTO@EXAMPLE.ORG\r\n"
                  "ATTENDEE;CN=Me;PARTSTAT=ACCEPTED:mailto:ME@example.org\r\n"
                  "ATTENDEE;PARTSTAT=NEEDS-ACTION:mailto:a@example.org\r\n"
                  "ATTENDEE;PARTSTAT=DECLINED:mailto:b@example.org\r\n"
                  "ATTENDEE;PARTSTAT=TENTATIVE:mailto:c@example.org\r\n"
                  "ATTENDEE;PARTSTAT=DELEGATED:mailto:d@example.org\r\n"
                  "ATTENDEE;PARTSTAT=COMPLETED:mailto:e@example.org\r\n"
                  "ATTENDEE;PARTSTAT=IN-PROCESS:mailto:f@example.org\r\n"
                  "ATTENDEE;PARTSTAT=X-PONDERING:mailto:g@example.org\r\n"));
  const StoreEvent event = only(*this, "p");
  using S = StoreParticipantStatus;
  // Address, display name, status and whether this is the current user, in the order of the
  // ATTENDEE lines. Upper and lower case in the address are kept as written. The organizer is not
  // in this list: nine ATTENDEE lines give nine entries.
  const std::vector<std::tuple<std::string, std::optional<std::string>, S, bool>> expected = {
      {"mailto:MAILTO@EXAMPLE.ORG", std::nullopt, S::pending, false},
      {"mailto:ME@example.org", "Me", S::accepted, true},
      {"mailto:a@example.org", std::nullopt, S::pending, false},
      {"mailto:b@example.org", std::nullopt, S::declined, false},
      {"mailto:c@example.org", std::nullopt, S::tentative, false},
      {"mailto:d@example.org", std::nullopt, S::delegated, false},
      {"mailto:e@example.org", std::nullopt, S::completed, false},
      {"mailto:f@example.org", std::nullopt, S::inProcess, false},
      {"mailto:g@example.org", std::nullopt, S::unknown, false}};
  // The loop indexes attendees() by position, so a differing count has to end the test here.
  ASSERT_EQ(event.attendees().size(), expected.size());
  for (std::size_t index = 0; index < expected.size(); ++index) {
    SCOPED_TRACE(std::get<0>(expected[index]));
    const StoreParticipant& attendee = event.attendees()[index];
    EXPECT_EQ(attendee.url, std::get<0>(expected[index]));
    EXPECT_EQ(attendee.name, std::get<1>(expected[index]));
    EXPECT_EQ(attendee.participantStatus, std::get<2>(expected[index]));
    EXPECT_EQ(attendee.isCurrentUser, std::get<3>(expected[index]));
  }
  ASSERT_TRUE(event.organizer().has_value());
  EXPECT_EQ(event.organizer()->name, "Boss");
  EXPECT_FALSE(event.organizer()->isCurrentUser);
}

TEST_F(CalendarStoreFieldTest, LocationTextAndStructuredLocation) {
  // Three sources of a place: LOCATION with GEO gives a structured location titled by the text,
  // with GEO as its coordinates; the Apple property alone takes its title from X-TITLE and leaves
  // the plain location unset; an empty LOCATION gives no structured location.
  put("cal", "l1.ics", single("l1", "LOCATION:Office 3\r\nGEO:52.5;13.4\r\n"));
  put("cal", "l2.ics", single("l2", "X-APPLE-STRUCTURED-LOCATION;VALUE=URI;X-TITLE=City Park;X-APPLE-RADIUS=70:geo:1,2\r\n"));
  put("cal", "l3.ics", single("l3", "LOCATION:\r\n"));
  const StoreEvent text = only(*this, "l1");
  EXPECT_EQ(text.location, "Office 3");
  ASSERT_TRUE(text.structuredLocation.has_value());
  EXPECT_EQ(text.structuredLocation->title, "Office 3");
  EXPECT_EQ(text.structuredLocation->geoLocation, (GeoLocation{52.5, 13.4}));
  const StoreEvent structured = only(*this, "l2");
  EXPECT_EQ(structured.location, std::nullopt);
  ASSERT_TRUE(structured.structuredLocation.has_value());
  EXPECT_EQ(structured.structuredLocation->title, "City Park");
  EXPECT_EQ(structured.structuredLocation->radius, 70);
  EXPECT_FALSE(only(*this, "l3").structuredLocation.has_value());
}

TEST_F(CalendarStoreFieldTest, AllDayEventsRunFromLocalMidnightTo235959OfTheLastDay) {
  // DTEND of an all-day event is exclusive in iCalendar: 20240512 makes 11 May the last day. Event
  // b has no DTEND and so lasts just 10 May.
  put("cal", "a.ics",
      calendarText("BEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:20240510\r\nDTEND;VALUE=DATE:20240512\r\nEND:VEVENT\r\n"));
  put("cal", "b.ics", calendarText("BEGIN:VEVENT\r\nUID:b\r\nDTSTART;VALUE=DATE:20240510\r\nEND:VEVENT\r\n"));
  struct Case {
    const char* zone;
    const char* uid;
    Date start, end;
  };
  // Expected instants are in UTC. Berlin is at UTC+2 in May, so event a runs from 22:00 on 9 May
  // to 21:59:59 on 11 May, which is 23:59:59 local time.
  const Case cases[] = {{"Europe/Berlin", "a", utc(2024, 5, 9, 22), utc(2024, 5, 11, 21, 59, 59)},
                        {"Europe/Berlin", "b", utc(2024, 5, 9, 22), utc(2024, 5, 10, 21, 59, 59)},
                        // East of UTC the local day starts on the previous UTC day.
                        {"Asia/Tokyo", "b", utc(2024, 5, 9, 15), utc(2024, 5, 10, 14, 59, 59)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.uid);
    // The zone changes after the files were put, and the event is fetched anew for each case: the
    // same dates must yield different instants under the current local zone.
    zone_ = c.zone;
    const StoreEvent event = only(*this, c.uid);
    EXPECT_TRUE(event.isAllDay);
    EXPECT_EQ(event.startDate, c.start);
    EXPECT_EQ(event.endDate, c.end);
    // An all-day event is tied to dates, not to a zone, so it reports none.
    EXPECT_EQ(event.timeZone, std::nullopt);
  }
}

TEST_F(CalendarStoreFieldTest, RuleFields) {
  put("cal", "r.ics",
      calendarText("BEGIN:VEVENT\r\nUID:r\r\nDTSTART;TZID=Europe/Berlin:20240109T090000\r\nDURATION:PT1H\r\n"
                   "RRULE:FREQ=MONTHLY;INTERVAL=2;BYDAY=2TU,-1FR;COUNT=5\r\n"
                   "RRULE:FREQ=YEARLY;BYMONTH=11;BYMONTHDAY=3;BYSETPOS=-1;UNTIL=20300101T000000Z\r\nEND:VEVENT\r\n"));
  const StoreEvent event = only(*this, "r");
  EXPECT_TRUE(event.hasRecurrenceRules());
  EXPECT_EQ(event.timeZone, "Europe/Berlin");
  ASSERT_EQ(event.recurrenceRules.size(), 2u);
  const StoreRecurrenceRule& monthly = event.recurrenceRules[0];
  EXPECT_EQ(monthly.frequency, RecurrenceFrequency::monthly);
  EXPECT_EQ(monthly.interval, 2);
  // Weekdays count from Sunday as 1, and the second number is the position within the month: 2TU
  // becomes {3, 2}, the second Tuesday, and -1FR becomes {6, -1}, the last Friday.
  EXPECT_EQ(monthly.daysOfTheWeek, (std::vector<RecurrenceDayOfWeek>{{3, 2}, {6, -1}}));
  // A rule's end holds either a date or a count. COUNT=5 leaves the date unset; UNTIL, in the
  // yearly rule below, sets the date and leaves the count at 0.
  EXPECT_EQ(monthly.recurrenceEnd, (RecurrenceEnd{std::nullopt, 5}));
  const StoreRecurrenceRule& yearly = event.recurrenceRules[1];
  EXPECT_EQ(yearly.monthsOfTheYear, std::vector<int>{11});
  EXPECT_EQ(yearly.daysOfTheMonth, std::vector<int>{3});
  EXPECT_EQ(yearly.setPositions, std::vector<int>{-1});
  EXPECT_EQ(yearly.recurrenceEnd, (RecurrenceEnd{utc(2030, 1, 1), 0}));
  EXPECT_TRUE(yearly.rrule.starts_with("RRULE:FREQ=YEARLY"));
}

}  // namespace
}  // namespace Platform::Testing

namespace Platform::Testing {
namespace {

TEST_F(CalendarStoreFieldTest, TimeZoneNamesResolveToTheSameInstants) {
  // A zone defined by the file itself, fixed at UTC+3 without daylight saving. It is placed in
  // every test file, but just one case refers to it by TZID.
  const std::string ownZone =
      "BEGIN:VTIMEZONE\r\nTZID:My Office Time\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
      "TZOFFSETFROM:+0300\r\nTZOFFSETTO:+0300\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
  struct Case {
    const char* tzid;
    Date expected;  // of 12:00 local on 10 June 2024
    bool known;
  };
  // In June Berlin is at UTC+2, so 12:00 local is 10:00 UTC, whether the zone is named directly,
  // behind a vendor prefix or by its Windows name. My Office Time comes from the embedded
  // definition: 12:00 - 3 hours = 09:00 UTC.
  const Case cases[] = {{"Europe/Berlin", utc(2024, 6, 10, 10), true},
                        {"/mozilla.org/20050126_1/Europe/Berlin", utc(2024, 6, 10, 10), true},
                        {"/freeassociation.sourceforge.net/Tzfile/Europe/Berlin", utc(2024, 6, 10, 10), true},
                        {"W. Europe Standard Time", utc(2024, 6, 10, 10), true},
                        {"My Office Time", utc(2024, 6, 10, 9), true},
                        {"Nowhere/Unknown", utc(2024, 6, 10, 10), false}};  // read as local time
  for (std::size_t index = 0; index < std::size(cases); ++index) {
    put("cal", "z" + std::to_string(index) + ".ics",
        calendarText(ownZone + "BEGIN:VEVENT\r\nUID:z" + std::to_string(index) + "\r\nDTSTART;TZID=" + cases[index].tzid +
                     ":20240610T120000\r\nEND:VEVENT\r\n"));
  }
  // Fetched once, after all files are in place, so that the list can hold entries for each of
  // them.
  const auto problems = store().problems();
  for (std::size_t index = 0; index < std::size(cases); ++index) {
    SCOPED_TRACE(cases[index].tzid);
    EXPECT_EQ(only(*this, "z" + std::to_string(index)).startDate, cases[index].expected);
    // A problem names its item as calendar/file, for example cal/z5.ics for the unknown zone. That
    // event must still be returned with a usable start as well as being reported, while the
    // resolvable names must not be reported.
    const bool flagged = std::any_of(problems.begin(), problems.end(), [&](const StoreProblem& p) {
      return p.calendarItemIdentifier == "cal/z" + std::to_string(index) + ".ics";
    });
    EXPECT_EQ(flagged, !cases[index].known);
  }
}

}  // namespace
}  // namespace Platform::Testing
