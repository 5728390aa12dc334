/*
 * Checks how events from the platform's calendar store become Event records. Rule text,
 * identifiers and occurrence keys are tested first as separate functions, then the whole
 * conversion through Event::fromEventKit, which serves as the reference for the rest.
 * StoreEventConverter must give the same records while sharing rule lines and organizers between
 * the occurrences of a series. It is kept across queries, with beginQuery called ahead of each
 * query's conversions, so the later tests interleave several series and replace their data between
 * rounds.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Sources/Models/Event.hpp"
#include "core/Sources/Models/StoreEventConversion.hpp"
#include "core/Sources/Models/StoreEventConverter.hpp"
#include "platform/Base/UUID.hpp"
#include "platform/CalendarStore/StoreEvent.hpp"
#include "platform/Log/LogRecorder.hpp"

namespace ZelCore {
namespace {

using Platform::RecurrenceDayOfWeek;
using Platform::RecurrenceFrequency;
using Platform::StoreRecurrenceRule;

// The moment is 2024-03-01 10:00:00 UTC, which is why rule lines that end on it read
// UNTIL=20240301T100000Z.
const Platform::Date march1At10Utc = Platform::Date::fromTimeIntervalSince1970(1709287200);

// The colour bytes 3A, 87 and FD are what the converted event shows as "#3A87FD".
Platform::StoreCalendar calendar(std::string identifier, Platform::CalendarType type = Platform::CalendarType::local) {
  Platform::StoreCalendar c;
  c.calendarIdentifier = std::move(identifier);
  c.title = "Personal";
  c.color = {0x3A, 0x87, 0xFD, 255};
  c.type = type;
  return c;
}

StoreRecurrenceRule storeRule(RecurrenceFrequency frequency, int interval = 1) {
  StoreRecurrenceRule r;
  r.frequency = frequency;
  r.interval = interval;
  return r;
}

TEST(StoreEventConversion, RuleLines) {
  struct Case {
    std::string name;
    StoreRecurrenceRule rule;
    std::string expected;
  };
  std::vector<Case> cases;
  {
    auto r = storeRule(RecurrenceFrequency::weekly);
    // Weekdays count from Sunday as 1, so 2 is MO and 6 is FR. The second number is the week
    // within the period, and 0 means none, which leaves the day without a number in front.
    r.daysOfTheWeek = {{2, 0}, {6, 0}};
    cases.push_back({"weekly on days", r, "RRULE:FREQ=WEEKLY;BYDAY=MO,FR"});
    // An interval of 1 is not written, as the case above shows, while 2 adds INTERVAL=2. The parts
    // keep a fixed order with BYDAY after the end, and the expected text depends on it.
    r.interval = 2;
    r.recurrenceEnd = Platform::RecurrenceEnd{march1At10Utc, 0};
    cases.push_back({"with interval and end date", r, "RRULE:FREQ=WEEKLY;INTERVAL=2;UNTIL=20240301T100000Z;BYDAY=MO,FR"});
  }
  {
    auto r = storeRule(RecurrenceFrequency::monthly);
    // Day 3 with week 2 becomes 2TU. The next case says the same thing through a set position, and
    // that form is kept as BYSETPOS instead of being folded into the day.
    r.daysOfTheWeek = {{3, 2}};
    cases.push_back({"second Tuesday keeps its number", r, "RRULE:FREQ=MONTHLY;BYDAY=2TU"});
  }
  {
    auto r = storeRule(RecurrenceFrequency::monthly);
    r.daysOfTheWeek = {{3, 0}};
    r.setPositions = {2};
    cases.push_back({"set position kept", r, "RRULE:FREQ=MONTHLY;BYDAY=TU;BYSETPOS=2"});
  }
  {
    auto r = storeRule(RecurrenceFrequency::daily);
    // An end without a date is written as COUNT; with a date, as above, it is written as UNTIL.
    r.recurrenceEnd = Platform::RecurrenceEnd{std::nullopt, 5};
    cases.push_back({"daily count", r, "RRULE:FREQ=DAILY;COUNT=5"});
  }
  {
    auto r = storeRule(RecurrenceFrequency::hourly, 1);
    // Weekdays run from 1 to 7, so 0 and 8 are both dropped, and with no day left the BYDAY part
    // goes as well.
    r.daysOfTheWeek = {{0, 0}, {8, 1}};
    cases.push_back({"other frequencies read as daily; bad days skipped", r, "RRULE:FREQ=DAILY"});
  }
  {
    auto r = storeRule(RecurrenceFrequency::yearly, 1);
    r.daysOfTheMonth = {15};
    r.monthsOfTheYear = {3};
    // The set position is dropped too in this rule, which lists no weekdays for it to pick from.
    r.setPositions = {1};
    cases.push_back({"month days and months are not carried", r, "RRULE:FREQ=YEARLY"});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StoreEventConversion::rruleText(c.rule), c.expected);
    EXPECT_TRUE(EventRecurrence::parse(c.expected));
  }
  // What the line means survives the event record's own parser.
  auto secondTuesday = storeRule(RecurrenceFrequency::monthly);
  secondTuesday.daysOfTheWeek = {{3, 0}};
  secondTuesday.setPositions = {2};
  // The text passes through as BYDAY=TU;BYSETPOS=2, and the parser must join the two parts again
  // to arrive at the 2nd Tuesday.
  const auto parsed = EventRecurrence::parse(StoreEventConversion::rruleText(secondTuesday));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->humanDescription(), "Monthly on the 2nd Tuesday");
}

// The identifier is the store's own if there is one, else the item identifier behind
// "apple-item:", else a text made of calendar, title, start, end and the all-day flag. The
// occurrence key adds the start in whole seconds to the first two forms, and "apple:" in front of
// the first. The last form already contains the start, so there the key equals the identifier.
TEST(StoreEventConversion, EventIdentifiersAndTheirFallbacks) {
  struct Case {
    std::string name;
    Platform::StoreEvent::ReadOnlyFields fields;
    std::optional<Platform::StoreCalendar> calendar;
    std::string title;
    double start, end;  // seconds since 1970
    bool allDay;
    std::string expected, occurrenceKey;
  };
  // Seconds lose their fraction toward zero and are not rounded down: -90.9 gives -90, and -0.5
  // and -1.5 give 0 and -1. The far start, 4102444800, is beyond a signed 32-bit number and must
  // still be written whole. Without a calendar the text says "unknown-calendar", and an empty
  // title leaves two bars side by side.
  const std::vector<Case> cases = {
      {"store identifier", {.eventIdentifier = "UID-1", .calendarItemIdentifier = "personal/UID-1.ics"},
       calendar("personal"), "Lunch", 100, 160, false, "UID-1", "apple:UID-1:100"},
      {"item identifier", {.eventIdentifier = "", .calendarItemIdentifier = "X1"}, calendar("personal"), "Lunch",
       0, 60, false, "apple-item:X1", "apple-item:X1:0"},
      {"key before 1970 truncates toward zero", {.eventIdentifier = "", .calendarItemIdentifier = "X1"},
       calendar("personal"), "Lunch", -90.9, 60, false, "apple-item:X1", "apple-item:X1:-90"},
      {"key of a far start", {.eventIdentifier = "UID-1", .calendarItemIdentifier = "personal/UID-1.ics"},
       calendar("personal"), "Lunch", 4102444800.7, 4102448400, false, "UID-1", "apple:UID-1:4102444800"},
      {"fallback without calendar", {}, std::nullopt, "Lunch", 90.9, 990, false,
       "apple-fallback:unknown-calendar|Lunch|90|990|0", "apple-fallback:unknown-calendar|Lunch|90|990|0"},
      {"fallback truncates toward zero", {}, calendar("work"), "", -0.5, -1.5, true, "apple-fallback:work||0|-1|1",
       "apple-fallback:work||0|-1|1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The identifiers can be given only at construction, so the case carries them as one value and
    // the remaining fields are assigned afterwards.
    Platform::StoreEvent e(c.fields);
    e.calendar = c.calendar;
    e.title = c.title;
    e.startDate = Platform::Date::fromTimeIntervalSince1970(c.start);
    e.endDate = Platform::Date::fromTimeIntervalSince1970(c.end);
    e.isAllDay = c.allDay;
    EXPECT_EQ(StoreEventConversion::eventID(e), c.expected);
    EXPECT_EQ(Event::fromEventKit(e).eventID, c.expected);
    EXPECT_EQ(StoreEventConversion::occurrenceKey(e), c.occurrenceKey);
    std::string reused = "a longer text held before, whose storage the key takes over";
    // The string already holds text longer than several of the keys, so any leftover tail or
    // appending instead of replacing would show in the comparison.
    StoreEventConversion::writeOccurrenceKey(e, reused);
    EXPECT_EQ(reused, c.occurrenceKey);
    Event converted;
    // convertOccurrence builds the key itself and fills an existing record; the result must equal
    // the plain conversion given that same key as its id.
    StoreEventConverter().convertOccurrence(e, converted);
    EXPECT_EQ(converted, Event::fromEventKit(e, c.occurrenceKey));
  }
}

// The record is compared as a whole, so a field that is filled by mistake fails the test just as a
// wrong value does.
TEST(StoreEventConversion, EventFieldByField) {
  Platform::StoreParticipant organizer{"mailto:org@example.com", "Org", false,
                                       Platform::StoreParticipantStatus::accepted};
  // Without a name this participant reads as "Unknown", and the pending status becomes
  // needsAction. The mailto text stays in the first field and is not unpacked into the email,
  // which is empty.
  Platform::StoreParticipant me{"mailto:me@example.com", std::nullopt, true,
                                Platform::StoreParticipantStatus::pending};
  Platform::StoreEvent e({.eventIdentifier = "UID-7",
                          .calendarItemIdentifier = "personal/UID-7.ics",
                          .calendarItemExternalIdentifier = "UID-7",
                          .occurrenceDate = march1At10Utc,
                          .isDetached = false,
                          .hasRecurrenceRules = true,
                          .status = Platform::StoreEventStatus::tentative,
                          .attendees = {organizer, me},
                          .organizer = organizer});
  e.calendar = calendar("personal");
  e.title = "Planning";
  e.startDate = march1At10Utc;
  e.endDate = march1At10Utc.addingTimeInterval(1800);
  e.notes = "agenda";
  e.url = "https://example.com/meet";
  e.location = "plain text is not read";
  // The title of the structured location becomes the event's location, ahead of the plain text set
  // above.
  e.structuredLocation = Platform::StoreStructuredLocation{"Room 2", Platform::GeoLocation{52.5, 13.4}, 0};
  auto weekly = storeRule(RecurrenceFrequency::weekly);
  weekly.daysOfTheWeek = {{6, 0}};
  // Each rule gives one line, in the order of the list.
  e.recurrenceRules = {weekly, storeRule(RecurrenceFrequency::yearly)};

  const Event converted = Event::fromEventKit(e, "apple:UID-7:1709287200");
  Event expected({
      .autoDeclineMode = std::nullopt,
      .attendees = {Participant("mailto:org@example.com", std::nullopt, "Org", "", false, ResponseStatus::accepted),
                    Participant("mailto:me@example.com", std::nullopt, "Unknown", "", true,
                                ResponseStatus::needsAction)},
      .calendarID = "personal",
      .color = "#3A87FD",
      .creator = std::nullopt,
      .endDate = march1At10Utc.addingTimeInterval(1800),
      .eventID = "UID-7",
      .id = "apple:UID-7:1709287200",
      .isAllDay = false,
      .location = "Room 2",
      .notes = "agenda",
      .organizer = Participant("mailto:org@example.com", std::nullopt, "Org", "", false, ResponseStatus::accepted),
      .recurrence = std::vector<std::string>{"RRULE:FREQ=WEEKLY;BYDAY=FR", "RRULE:FREQ=YEARLY"},
      .recurringEventId = "UID-7",
      .source = CalendarSource::appleCalendar(),
      .startDate = march1At10Utc,
      .status = EventStatus::tentative,
      .title = "Planning",
      .type = EventType::defaultEvent,
      .url = "https://example.com/meet",
  });
  // This comes from the store's occurrence date, and is filled because the event is marked as
  // having recurrence rules.
  expected.originalStartTime = march1At10Utc;
  EXPECT_EQ(converted, expected);
}

TEST(StoreEventConversion, DefaultsForMissingValues) {
  // The recorder has to exist before the first conversion to catch the notice that conversion
  // logs.
  Platform::LogRecorder recorder;
  Platform::StoreEvent e({.eventIdentifier = "UID-8", .status = Platform::StoreEventStatus::none});
  e.title = "Bare";
  // A structured location with an empty title counts as no location at all, so the field stays
  // unset instead of holding empty text.
  e.structuredLocation = Platform::StoreStructuredLocation{"", std::nullopt, 0};
  const Event converted = Event::fromEventKit(e);
  EXPECT_EQ(converted.calendarID, "");
  EXPECT_EQ(converted.color, "#000000");
  EXPECT_EQ(converted.type, EventType::defaultEvent);
  // The store's status "none" reads as confirmed.
  EXPECT_EQ(converted.status, EventStatus::confirmed);
  // Notes that were never set become empty text, unlike the location and url below, which stay
  // absent.
  EXPECT_EQ(converted.notes, "");
  EXPECT_FALSE(converted.location);
  EXPECT_FALSE(converted.organizer);
  EXPECT_FALSE(converted.url);
  EXPECT_FALSE(converted.recurrence);
  EXPECT_FALSE(converted.recurringEventId);
  EXPECT_FALSE(converted.originalStartTime);
  EXPECT_TRUE(converted.attendees.empty());
  // With no id passed in, the conversion makes a fresh UUID, so converting the same event twice
  // gives two different ids. Callers that need a stable id must pass one.
  EXPECT_TRUE(Platform::UUID::fromString(converted.id)) << converted.id;
  EXPECT_NE(Event::fromEventKit(e).id, converted.id);

  const auto entries = recorder.entries("Calendar");
  // The second conversion is the one inside the id comparison above; adding another call before
  // this point changes the count.
  ASSERT_EQ(entries.size(), 2u);  // once per conversion
  EXPECT_EQ(entries[0].level, Platform::LogLevel::notice);
  EXPECT_EQ(entries[0].message, "EventKit event was missing a calendar; default values were applied");
}

TEST(StoreEventConversion, SeriesFieldsFollowTheStoreFlag) {
  // Rules listed but the store says the event has none (an orphan override): no series fields.
  Platform::StoreEvent detached({.eventIdentifier = "UID-9", .isDetached = true, .hasRecurrenceRules = false});
  detached.calendar = calendar("work", Platform::CalendarType::birthday);
  // The fourth byte, 128, has no place in the text: 255, 0 and 7F give "#FF007F".
  detached.calendar->color = {255, 0, 0x7F, 128};
  detached.recurrenceRules = {storeRule(RecurrenceFrequency::daily)};
  const Event converted = Event::fromEventKit(detached);
  // The lines follow the rule list itself, whereas the series id and original start follow the
  // store's flag.
  EXPECT_EQ(converted.recurrence, std::vector<std::string>{"RRULE:FREQ=DAILY"});
  EXPECT_FALSE(converted.recurringEventId);
  EXPECT_FALSE(converted.originalStartTime);
  EXPECT_EQ(converted.type, EventType::birthday);
  EXPECT_EQ(converted.color, "#FF007F");

  // A series without an identifier of its own has no series id but keeps its place.
  Platform::StoreEvent anonymous({.eventIdentifier = "", .calendarItemIdentifier = "work/x.ics", .hasRecurrenceRules = true});
  anonymous.startDate = march1At10Utc;
  const Event series = Event::fromEventKit(anonymous);
  // The item identifier serves as a fallback for the event's own id but is not used as a series
  // id.
  EXPECT_FALSE(series.recurringEventId);
  // No occurrence date was given, so the event's own start stands in for it.
  EXPECT_EQ(series.originalStartTime, march1At10Utc);
  // The flag alone creates no lines; with an empty rule list the field is absent, not an empty
  // list.
  EXPECT_FALSE(series.recurrence);
}

TEST(StoreEventConversion, AnOccurrenceKeepsItsPlaceInTheSeriesWhenMoved) {
  // Nine days after the first is 10 March at 10:00 UTC. The occurrence is then moved to 12:00, so
  // its start and its original start differ by two hours.
  const Platform::Date tenth = march1At10Utc.addingTimeInterval(9 * 86400.0);
  Platform::StoreEvent moved(
      {.eventIdentifier = "UID-1", .occurrenceDate = tenth, .isDetached = true, .hasRecurrenceRules = true});
  moved.startDate = tenth.addingTimeInterval(2 * 3600.0);
  moved.endDate = moved.startDate.addingTimeInterval(3600.0);
  const Event converted = Event::fromEventKit(moved);
  EXPECT_EQ(converted.startDate, moved.startDate);
  EXPECT_EQ(converted.originalStartTime, tenth) << "the original start names the occurrence, not the first one";
}

// One converter over query after query, as the local calendar control uses it: each query's series
// share a rule list and a calendar, and between queries those of the last one are freed and others
// made, most likely at the same addresses. Every result must still equal the plain conversion.
TEST(StoreEventConversion, AConverterKeptBetweenQueriesAgreesWithThePlainConversion) {
  const std::vector<std::vector<StoreRecurrenceRule>> ruleSets = {
      {storeRule(RecurrenceFrequency::daily)},
      {storeRule(RecurrenceFrequency::weekly, 2)},
      {storeRule(RecurrenceFrequency::monthly), storeRule(RecurrenceFrequency::yearly)},
      {},
  };
  // Organizers that differ in one field each, and none; a freed one's address is likely reused by
  // another of different value.
  const std::vector<std::optional<Platform::StoreParticipant>> organizerSets = {
      Platform::StoreParticipant{"mailto:org@example.com", "Org", false, Platform::StoreParticipantStatus::accepted},
      std::nullopt,
      Platform::StoreParticipant{"mailto:org@example.com", "Org", true, Platform::StoreParticipantStatus::accepted},
      Platform::StoreParticipant{"mailto:org@example.com", std::nullopt, false, Platform::StoreParticipantStatus::declined},
      Platform::StoreParticipant{"mailto:other@example.com", "Org", false, Platform::StoreParticipantStatus::accepted},
  };
  StoreEventConverter converter;
  // Twelve rounds step through the four rule sets and five organizers at different rates, so they
  // meet in changing pairs. In round 3, series 0 has no rules and series 1 has the daily one.
  for (std::size_t query = 0; query < 12; ++query) {
    // Two series in two calendars, their occurrences handed out in turn.
    std::vector<Platform::StoreEventCalendar> calendars;
    std::vector<Platform::StoreRecurrenceRules> rules;
    for (std::size_t series = 0; series < 2; ++series) {
      auto folder = calendar("cal" + std::to_string(series));
      // The calendar identifiers repeat from query to query while the colour changes, so a colour
      // remembered by identifier would be wrong. The red byte reaches 220 at most, which fits.
      folder.color = {static_cast<std::uint8_t>(query * 20), static_cast<std::uint8_t>(0x87 + series), 0xFD, 255};
      calendars.emplace_back(folder);
      rules.emplace_back(ruleSets[(query + series) % ruleSets.size()]);
    }
    std::vector<Platform::StoreEvent> events;
    for (int occurrence = 0; occurrence < 3; ++occurrence) {
      // With the series on the inside, neighbouring events belong to different series, and an
      // event sits at index 2 * occurrence + series.
      for (std::size_t series = 0; series < 2; ++series) {
        const auto start = march1At10Utc.addingTimeInterval(86400.0 * occurrence + 600.0 * static_cast<double>(series));
        Platform::StoreEvent event({.eventIdentifier = "UID-" + std::to_string(query) + "-" + std::to_string(series),
                                    .occurrenceDate = start,
                                    .hasRecurrenceRules = !rules[series].empty(),
                                    .organizer = organizerSets[(query + series) % organizerSets.size()]});
        event.calendar = calendars[series];
        event.recurrenceRules = rules[series];
        event.startDate = start;
        event.endDate = start.addingTimeInterval(3600);
        event.title = "Query " + std::to_string(query);
        events.push_back(std::move(event));
      }
    }
    // The previous round's calendars, rules and events were destroyed at the end of the loop body,
    // so nothing remembered by their addresses may be matched again. The call therefore comes
    // before this round's first conversion.
    converter.beginQuery();
    std::vector<Event> occurrences;
    for (const auto& event : events) {
      const std::string id = "apple:" + event.eventIdentifier() + ":" + std::to_string(event.startDate.timeIntervalSince1970());
      // convert takes the id it is given, while convertOccurrence works out the occurrence key;
      // both run on the same converter and must agree with the plain conversion.
      EXPECT_EQ(converter.convert(event, id), Event::fromEventKit(event, id)) << "query " << query;
      converter.convertOccurrence(event, occurrences.emplace_back());
      EXPECT_EQ(occurrences.back(), Event::fromEventKit(event, StoreEventConversion::occurrenceKey(event)))
          << "query " << query;
    }
    for (std::size_t series = 0; series < 2; ++series) {
      // A series without rules has no lines, and dereferencing the absent value below would be
      // invalid.
      if (rules[series].empty()) continue;
      // The occurrences of a series hold one list of lines between them.
      EXPECT_EQ(&*occurrences[series].recurrence, &*occurrences[series + 4].recurrence) << "query " << query;
    }
  }
}

// The store hands out the occurrences of a series as copies sharing their read-only fields, those
// of several series in turn. The occurrences of each series share one organizer, equal to the
// plain conversion's; another series with an organizer of equal value gets an equal one.
TEST(StoreEventConversion, TheOccurrencesOfASeriesShareOneOrganizer) {
  const Platform::StoreParticipant organizer{"mailto:org@example.com", "Org", false,
                                             Platform::StoreParticipantStatus::accepted};
  std::vector<Platform::StoreEvent> series;
  for (const char* uid : {"UID-A", "UID-B", "UID-C"}) {
    Platform::StoreEvent first({.eventIdentifier = uid, .hasRecurrenceRules = true, .organizer = organizer});
    first.calendar = calendar("personal");
    first.recurrenceRules = Platform::StoreRecurrenceRules::List{storeRule(RecurrenceFrequency::daily)};
    series.push_back(std::move(first));
  }
  StoreEventConverter converter;
  converter.beginQuery();
  std::vector<std::vector<Event>> occurrences(series.size());
  // Days run on the outside, so two other series are converted between one occurrence of a series
  // and its next. Remembering just the last organizer would not be enough to share it.
  for (int day = 0; day < 4; ++day) {
    for (std::size_t s = 0; s < series.size(); ++s) {
      // The copy keeps the read-only fields in common with the series' first event; only its start
      // and end are then changed.
      Platform::StoreEvent occurrence = series[s];
      occurrence.startDate = march1At10Utc.addingTimeInterval(86400.0 * day);
      occurrence.endDate = occurrence.startDate.addingTimeInterval(3600);
      converter.convertOccurrence(occurrence, occurrences[s].emplace_back());
      EXPECT_EQ(occurrences[s].back(), Event::fromEventKit(occurrence, StoreEventConversion::occurrenceKey(occurrence)));
    }
  }
  for (const auto& events : occurrences) {
    ASSERT_TRUE(events.front().organizer);
    for (const auto& event : events) EXPECT_EQ(&*event.organizer, &*events.front().organizer);
  }
  // Across series just the value is compared, so whether they also share one organizer is left
  // open.
  EXPECT_EQ(occurrences[0].front().organizer, occurrences[1].front().organizer);
}

}  // namespace
}  // namespace ZelCore
